#pragma once

#include "PlayerOptions.h"

// The player's authoring run: the tools of --author or --author-job, one
// after another, headless in a studio over the sample content, each set up
// as its author would have set it and started by its flag or operation.
// Returns the process exit code: 0 when every tool finished, 1 when the
// content, the renderer or a tool failed, 2 for a bad job.
int RunAuthorJob(const PlayerOptions& options, const char* playerPath);
