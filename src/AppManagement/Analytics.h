#pragma once

#include "AppManagement/AnalyticsSink.h"
#include "AppManagement/Singleton.h"

#include <cstdint>
#include <string>
#include <vector>

// Reports usage to the platform's analytics service: one operation per
// user-visible step, each logging one named event with up to two
// parameters. The event and parameter names are the vocabulary of the
// analytics back end and never change. Times arrive as seconds and are sent
// as whole seconds, halves to the even neighbour; languages go as
// TranslationManager::Language member names, countries as ISO codes.
// Persistent manager of the first scene.
class Analytics : public Singleton<Analytics> {
public:
    void AddStartScreen();
    void AddSettingsEvent();
    void AddCameraPermissionGrantedEvent();
    void AddCameraPermissionRefusedEvent();
    void AddCameraPermissionGoToSettingsEvent();
    void AddMainSceneEvent();
    void AddTranslationsLoaded(float time);
    void AddColorsLoaded(float time);
    void AddCatalogLoaded(float time);
    void AddInitRegionalsEvent(const std::string& country, const std::string& language);
    void AddRegionalsEvent(const std::string& country, const std::string& language);
    void AddValidLegals();
    void AddFirstDisplayCarList();
    void AddCarEvent(const std::string& carId, const std::string& definition);
    void AddCarCustomizeMenuEvent(const std::string& carId);
    void AddCarChangeVersionEvent(const std::string& carId, const std::string& definition);
    void AddCarChangeColorEvent(const std::string& carId, const std::string& color);
    void AddCarChangeEngineEvent(const std::string& carId, const std::string& engine);
    void AddCarChangeOptionEvent(const std::string& carId, const std::string& option);
    void AddCarChangeUpholsteryEvent(const std::string& carId, const std::string& upholstery);
    void AddCarChangeWheelsEvent(const std::string& carId, const std::string& wheels);
    void AddOpenUrlEvent(const std::string& car, const std::string& url);
    void AddSnapshotEvent(const std::string& carId);
    void AddDownloadEvent(const std::string& carId);
    void AddDownloadedEvent(const std::string& carId, float time);
    void AddUSPMenuEvent(const std::string& carId);
    void AddUSPEvent(const std::string& carId, const std::string& uspName);
    void AddShareMenuEvent(const std::string& carId);
    void AddAXSMenuEvent(const std::string& carId);
    void AddAXSEvent(const std::string& carId, const std::string& axsName);
    void AddAnimationEvent(const std::string& carId, const std::string& animationName);
    void AddBootOrganizerMenuEvent(const std::string& carId);
    void AddBootOrganizerDemoEvent(const std::string& carId, const std::string& demo);
    void AddBootOrganizerEvent(const std::string& carId, int nbObjects);
    void AddAskConfiguratorEvent(const std::string& carName);
    void AddAskConfiguratorPDFEvent(const std::string& carName);
    void AddOpenConfiguratorEvent();
    void AddConfiguratorLinkReadyEvent(const std::string& carName, const std::string& url);
    void AddConfigurationCodeEvent(const std::string& carName, const std::string& code);
    void AddConfigurationPriceEvent(const std::string& carName, const std::string& price);
    void AddConfigurationPDFReadyEvent(const std::string& carName, const std::string& code);
    void AddOpenConfiguratorPDFEvent();
    void AddRealScaleEvent();
    void AddDriverViewEvent();
    void AddNormalViewEvent();
    void CarPlacedOnPlane();
    void AddMRLinkEvent(const std::string& headsetCode, const std::string& headsetName);
    void AddBackTo3DEvent();
    void AddActivateAREvent();

    // Seconds as the whole number sent: rounded half to even; a time that is
    // not a finite number, or beyond the integer range, is sent as 0.
    static int64_t WholeSeconds(float seconds);

protected:
    // The service's standard app-open event, before the first frame.
    void Start() override;

private:
    void Send(std::string name, std::vector<AnalyticsParameter> params = {});
};
