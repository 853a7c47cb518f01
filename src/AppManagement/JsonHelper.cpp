#include "AppManagement/JsonHelper.h"
