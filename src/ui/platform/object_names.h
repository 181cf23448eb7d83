// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The objectName of every widget, action and window: where the window sets it, and where tests and
// accessibility tools find it.
namespace kestova::names {

// The main window and its command bar.
inline constexpr const char* kMainWindow = "zorvek";
inline constexpr const char* kBody = "RzPanel2";
inline constexpr const char* kCommandBar = "RzGroupBox1";
inline constexpr const char* kBanner = "rzpnl1";
inline constexpr const char* kChart = "Chart1";
inline constexpr const char* kLowLabel = "Label1";
inline constexpr const char* kHighLabel = "Label2";
inline constexpr const char* kOffsetLabel = "Label4";
inline constexpr const char* kLowField = "lowedit";
inline constexpr const char* kHighField = "highedit";
inline constexpr const char* kOffsetField = "addedit";
inline constexpr const char* kClearButton = "clearbtn";
inline constexpr const char* kSettingsButton = "RzButton2";
inline constexpr const char* kCalculateButton = "RzMenuButton1";
inline constexpr const char* kModeMenu = "funcmenu";
inline constexpr const char* kCalculatorButton = "RzButton1";
inline constexpr const char* kAboutButton = "RzButton3";
inline constexpr const char* kHelpButton = "RzButton4";

// The main window's actions.
inline constexpr const char* kClearAction = "clear";
inline constexpr const char* kSettingsAction = "setting";
inline constexpr const char* kCalculatorAction = "jsq";
inline constexpr const char* kAboutAction = "about";
inline constexpr const char* kHelpAction = "help";
inline constexpr const char* kOkAction = "doset";
inline constexpr const char* kCancelAction = "closesetting";

// The charts' context menu.
inline constexpr const char* kCopyValuesAction = "copyValues";
inline constexpr const char* kCopyPictureAction = "copyPicture";
inline constexpr const char* kSavePictureAction = "savePicture";

// The price view and the level chart's command that brings it back.
inline constexpr const char* kPriceView = "priceView";
inline constexpr const char* kPriceViewStatus = "priceViewStatus";
inline constexpr const char* kPriceViewTools = "priceViewTools";
inline constexpr const char* kPeriodBox = "periodBox";
inline constexpr const char* kColumnRolesDialog = "columnRoles";
inline constexpr const char* kAlertsDialog = "alerts";
inline constexpr const char* kStatsPane = "statsPane";
inline constexpr const char* kStatsPercent = "statsPercent";
inline constexpr const char* kStatsTable = "statsTable";
inline constexpr const char* kStatsAction = "statsAction";
inline constexpr const char* kAlertsAction = "alertsAction";
inline constexpr const char* kFiredAlertsAction = "firedAlertsAction";
inline constexpr const char* kColumnEncoding = "columnEncoding";
inline constexpr const char* kColumnPreview = "columnPreview";
inline constexpr const char* kColumnProblem = "columnProblem";
inline constexpr const char* kColumnRead = "columnRead";
inline constexpr const char* kColumnRole = "columnRole";  // followed by the column's index
inline constexpr const char* kShowAllBarsAction = "showAllBars";
inline constexpr const char* kShowTheMoveAction = "showTheMove";
inline constexpr const char* kReloadAction = "reload";
inline constexpr const char* kUndoMoveAction = "undoMove";
inline constexpr const char* kRedoMoveAction = "redoMove";
inline constexpr const char* kViewLogScaleAction = "viewLogScale";
inline constexpr const char* kShowPriceViewAction = "showPriceView";
inline constexpr const char* kOpenHistoryAction = "openHistory";
inline constexpr const char* kOpenFolderAction = "openFolder";
inline constexpr const char* kFitLevelsAction = "fitLevels";
inline constexpr const char* kAveragesAction = "movingAverages";
inline constexpr const char* kLegsAction = "showLegs";
inline constexpr const char* kLegsPercent = "legsPercent";
inline constexpr const char* kLogScaleAction = "logScale";
inline constexpr const char* kOtherSymbolsAction = "otherSymbols";
inline constexpr const char* kSymbolPicker = "symbolPicker";
inline constexpr const char* kSymbolFilter = "symbolFilter";
inline constexpr const char* kSymbolList = "symbolList";
inline constexpr const char* kAutomaticMoveAction = "automaticMove";
inline constexpr const char* kViewModeMenu = "viewModes";
inline constexpr const char* kRecentFilesMenu = "recentFiles";
inline constexpr const char* kClearRecentAction = "clearRecent";

// The settings panel.
inline constexpr const char* kSettingsPanel = "setdlg";
inline constexpr const char* kTitleStrip = "RzStatusBar1";
inline constexpr const char* kTitlePane = "RzStatusPane1";
inline constexpr const char* kCloseButton = "RzToolButton1";
inline constexpr const char* kListHint = "lbl1";
inline constexpr const char* kListEditor = "paredit";
inline constexpr const char* kOkButton = "RzBitBtn1";
inline constexpr const char* kCancelButton = "RzBitBtn2";

// The About window.
inline constexpr const char* kAboutWindow = "Form5";
inline constexpr const char* kAboutIcon = "Image1";
inline constexpr const char* kAboutProduct = "Label1";
inline constexpr const char* kAboutMaker = "Label2";
inline constexpr const char* kAboutVersion = "Label4";
inline constexpr const char* kAboutUpdateOpen = "Label12";
inline constexpr const char* kAboutUpdateLink = "Label11";
inline constexpr const char* kAboutUpdateClose = "Label13";
inline constexpr const char* kAboutMessagingCaption = "Label3";
inline constexpr const char* kAboutMessagingLink = "Label7";
inline constexpr const char* kAboutCity = "Label10";
inline constexpr const char* kAboutMailCaption = "Label5";
inline constexpr const char* kAboutMailLink = "Label8";
inline constexpr const char* kAboutBlogCaption = "Label6";
inline constexpr const char* kAboutBlogLink = "Label9";
inline constexpr const char* kAboutNoteBox = "GroupBox1";
inline constexpr const char* kAboutNote = "Memo1";
inline constexpr const char* kAboutOk = "Button1";

// The Help window.
inline constexpr const char* kHelpWindow = "Form7";
inline constexpr const char* kHelpText = "Memo1";

}  // namespace kestova::names
