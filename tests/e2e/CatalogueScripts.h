#pragma once

// Player script lines shared by the runs that take the catalogue road.

// The first run's language screen and legal notice, accepted as offered.
inline constexpr const char* AcceptFirstRunScreens = "wait-for MainCanvas/LanguageUI/Validate 60\n"
                                                     "tap MainCanvas/LanguageUI/Validate\n"
                                                     "wait-for MainCanvas/LegalsUI/Validate 5\n"
                                                     "tap MainCanvas/LegalsUI/Validate\n";

// From the catalogue to the studio: the car's card opens its version chooser,
// whose card must offer the download; the download runs, and confirming shows
// the car with its doors button.
inline constexpr const char* DownloadAndShowAster = "wait-for MainCanvas/Catalogue/ChooseCarUI/MainUI/List/Cards/Vordi Aster 60\n"
                                                    "wait 1.5\n"
                                                    "tap MainCanvas/Catalogue/ChooseCarUI/MainUI/List/Cards/Vordi Aster\n"
                                                    "wait-for MainCanvas/Catalogue/ChooseVersionUI/MainUI/Card/Card0/Panel/Area/Download 10\n"
                                                    "wait 1\n"
                                                    "tap MainCanvas/Catalogue/ChooseVersionUI/MainUI/Card/Card0\n"
                                                    "wait 8\n"
                                                    "tap MainCanvas/Catalogue/ChooseVersionUI/MainUI/Validate\n"
                                                    "wait-for MainCanvas/CarDisplay/Doors 60\n"
                                                    "wait 0.5\n";
