// Renders the app's screens to PNG files: each scene is a small QML file that builds a real view
// (the sign-in page, the shell) and drives it into the state to show, then reports `ready`.
//
//   velmora_screenshot OUTDIR [SCENE-NAME-FILTER]
//
// Run it on a real windowing platform (xcb under Xvfb): the offscreen platform's software
// renderer drops the Material style's raised backgrounds.
#include "core/api/crm_api.h"
#include "core/updates/update_service.h"
#include "loopback_server.h"
#include "ui/crm_theme.h"
#include "workspace_generator.h"

#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QScreen>
#include <QSize>
#include <QTemporaryDir>
#include <QThread>

#include <sodium.h>

#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <vector>

namespace {

// Which server a scene talks to.
enum class Backend {
    // The sign-in server and its CrmApi, both built first in main. It is also the default of
    // Scene::backend, so a table row that stops after the theme flag, the early shell rows
    // included, gets this one. It has no entry in workspaceApis.
    Auth,
    // Generated with 200 orders. Its PUT is held open without an answer, which is what keeps the
    // "saving" scene in its state for as long as the picture takes.
    Workspace,
    // The same options as Workspace with readOnly set, for the views that must show data without
    // letting it be edited.
    ReadOnly,
    // Answers 503 for the workspace itself, while the appointments and the team still answer. The
    // picture therefore shows a failed workspace load, not a server that is down altogether.
    Failing,
    // The generator is asked for 0 orders here. Blank is barer: its snapshot is written by hand
    // and holds nothing but an empty orders array.
    Empty,
    Spreadsheets,
    // Serves two sections: its snapshot has neither a "spreadsheets" nor a "catalog" key, so both
    // the empty spreadsheets scenes and the empty stock scenes use it. Adding either key for one
    // of them changes the pictures of the other.
    Blank,
    // Online booking: many requests, and none.
    BookingFull,
    // Differs from BookingFull in the appointments answer alone; both servers send the same
    // workspace bytes.
    BookingEmpty,
    // A hand-written workspace with no orders and six catalogue entries, used by the full stock
    // section and its dialogs.
    Stock,
    // Has no entry in workspaceApis either. These scenes get the sign-in CrmApi plus an
    // UpdateService, and their section text picks which of the four update servers that service
    // talks to.
    Update,
    // The reverse of Failing: the workspace loads and the team request gets the 503.
    NoTeam,
    // Saves that end badly: refused by the server, or lost to a colleague's change of the order.
    SaveFails,
    // The one backend whose stored workspace changes while the program runs. Several scenes share
    // it, so a later one starts from the version and statuses that the earlier ones left behind.
    SaveConflict,
};

// One picture to take. The table fills it by position, so the order of the fields matters, and a
// new field belongs at the end with a default value, or the existing rows would shift or need
// editing.
struct Scene {
    // Both the name of the PNG and the text the command-line filter is matched against. Two rows
    // with the same name would write to one file, and the later picture would replace the earlier.
    const char *file;
    // A file name inside scenesDir(), resolved when the scene is rendered, not when the program
    // starts.
    const char *qml;
    // Window size as passed to resize(). The size written in the file name is only text, so the
    // two have to be kept in step by hand.
    int width;
    int height;
    // Goes to three places in render(): the theme singleton, the frame window and the scene
    // itself, so that all of them agree on the look.
    bool dark;
    // Any value except Auth and Update needs an entry in workspaceApis before the scene loop runs,
    // because main dereferences what it finds there.
    Backend backend = Backend::Auth;
    // The workspace section to show, for the scenes of one section.
    const char *section = nullptr;
};

// Scenes are rendered in this order, followed by those of tourScenes(). The last column means
// whatever the QML file in the row takes it for: a sidebar title for Section.qml, a dialog or
// state such as "payment-errors" for others, and for Update.qml also the key of its server.
const Scene scenes[] = {
    {"signin-light-1280x720.png", "SignIn.qml", 1280, 720, false},
    {"signin-dark-1280x720.png", "SignIn.qml", 1280, 720, true},
    {"signin-light-800x720.png", "SignIn.qml", 800, 720, false},
    {"signin-dark-800x720.png", "SignIn.qml", 800, 720, true},
    {"signin-error-light-1280x720.png", "SignInError.qml", 1280, 720, false},
    {"registration-light-1280x720.png", "Registration.qml", 1280, 720, false},
    {"registration-errors-dark-1280x720.png", "RegistrationErrors.qml", 1280, 720, true},
    {"registration-busy-light-1280x720.png", "RegistrationBusy.qml", 1280, 720, false},
    {"reset-dialog-form-light-1280x720.png", "ResetForm.qml", 1280, 720, false},
    {"reset-dialog-form-dark-1280x720.png", "ResetForm.qml", 1280, 720, true},
    {"reset-dialog-sent-light-1280x720.png", "ResetSent.qml", 1280, 720, false},
    {"shell-wide-light-1440x900.png", "ShellWide.qml", 1440, 900, false},
    {"shell-wide-dark-1440x900.png", "ShellWide.qml", 1440, 900, true},
    {"shell-wide-profile-menu-light-1280x720.png", "ShellProfileMenu.qml", 1280, 720, false},
    {"shell-narrow-light-800x900.png", "ShellNarrow.qml", 800, 900, false},
    {"shell-narrow-drawer-light-800x900.png", "ShellNarrowDrawer.qml", 800, 900, false},
    {"shell-narrow-drawer-dark-800x900.png", "ShellNarrowDrawer.qml", 800, 900, true},
    {"dashboard-light-1440x900.png", "Dashboard.qml", 1440, 900, false, Backend::Workspace},
    {"dashboard-dark-1440x900.png", "Dashboard.qml", 1440, 900, true, Backend::Workspace},
    {"dashboard-light-800x900.png", "Dashboard.qml", 800, 900, false, Backend::Workspace},
    {"dashboard-dark-800x900.png", "Dashboard.qml", 800, 900, true, Backend::Workspace},
    {"dashboard-readonly-light-1440x900.png", "Dashboard.qml", 1440, 900, false, Backend::ReadOnly},
    {"dashboard-error-light-1440x900.png", "Dashboard.qml", 1440, 900, false, Backend::Failing},
    {"dashboard-empty-light-1440x900.png", "Dashboard.qml", 1440, 900, false, Backend::Empty},
    {"order-new-light-1440x900.png", "NewOrder.qml", 1440, 900, false, Backend::Workspace},
    {"order-new-dark-1440x900.png", "NewOrder.qml", 1440, 900, true, Backend::Workspace},
    {"order-new-errors-light-1440x900.png", "NewOrderErrors.qml", 1440, 900, false, Backend::Workspace},
    {"order-new-errors-dark-800x600.png", "NewOrderErrors.qml", 800, 600, true, Backend::Workspace},
    {"order-edit-light-1440x900.png", "OrderEditor.qml", 1440, 900, false, Backend::Workspace},
    {"order-edit-dark-1440x900.png", "OrderEditor.qml", 1440, 900, true, Backend::Workspace},
    {"order-edit-readonly-light-1440x900.png", "OrderEditor.qml", 1440, 900, false, Backend::ReadOnly},
    {"csv-import-light-1440x900.png", "CsvImport.qml", 1440, 900, false, Backend::Workspace},
    {"csv-import-dark-1440x900.png", "CsvImport.qml", 1440, 900, true, Backend::Workspace},
    {"csv-import-filled-light-1440x900.png", "CsvImportFilled.qml", 1440, 900, false, Backend::Workspace},
    {"csv-import-filled-dark-800x600.png", "CsvImportFilled.qml", 800, 600, true, Backend::Workspace},
    {"csv-importing-light-1440x900.png", "CsvImporting.qml", 1440, 900, false, Backend::Workspace},
    {"csv-importing-dark-1440x900.png", "CsvImporting.qml", 1440, 900, true, Backend::Workspace},
    {"section-booking-light-1440x900.png", "Section.qml", 1440, 900, false, Backend::Workspace,
     "Онлайн-запись"},
    {"section-booking-dark-1440x900.png", "Section.qml", 1440, 900, true, Backend::Workspace,
     "Онлайн-запись"},
    {"section-clients-light-1440x900.png", "Section.qml", 1440, 900, false, Backend::Workspace, "Клиенты"},
    {"section-clients-dark-1440x900.png", "Section.qml", 1440, 900, true, Backend::Workspace, "Клиенты"},
    {"section-payments-light-1440x900.png", "Section.qml", 1440, 900, false, Backend::Workspace,
     "Кассы и платежи"},
    {"section-payments-dark-1440x900.png", "Section.qml", 1440, 900, true, Backend::Workspace,
     "Кассы и платежи"},
    {"section-stock-light-1440x900.png", "Section.qml", 1440, 900, false, Backend::Workspace, "Склад"},
    {"section-stock-dark-1440x900.png", "Section.qml", 1440, 900, true, Backend::Workspace, "Склад"},
    {"section-reports-light-1440x900.png", "Section.qml", 1440, 900, false, Backend::Workspace, "Отчёты"},
    {"section-reports-dark-1440x900.png", "Section.qml", 1440, 900, true, Backend::Workspace, "Отчёты"},
    {"section-spreadsheets-light-1440x900.png", "Section.qml", 1440, 900, false, Backend::Workspace,
     "Таблицы"},
    {"section-spreadsheets-dark-1440x900.png", "Section.qml", 1440, 900, true, Backend::Workspace, "Таблицы"},
    {"section-team-light-1440x900.png", "Section.qml", 1440, 900, false, Backend::Workspace,
     "Команда и филиалы"},
    {"section-team-dark-1440x900.png", "Section.qml", 1440, 900, true, Backend::Workspace,
     "Команда и филиалы"},
    {"section-settings-light-1440x900.png", "Section.qml", 1440, 900, false, Backend::Workspace, "Настройки"},
    {"section-settings-dark-1440x900.png", "Section.qml", 1440, 900, true, Backend::Workspace, "Настройки"},
    {"section-fallback-light-1440x900.png", "Section.qml", 1440, 900, false, Backend::Workspace, "Прочее"},
    {"section-fallback-dark-1440x900.png", "Section.qml", 1440, 900, true, Backend::Workspace, "Прочее"},
    {"section-settings-light-800x900.png", "Section.qml", 800, 900, false, Backend::Workspace, "Настройки"},
    {"section-team-dark-800x900.png", "Section.qml", 800, 900, true, Backend::Workspace, "Команда и филиалы"},
    {"section-settings-readonly-light-1440x900.png", "Section.qml", 1440, 900, false, Backend::ReadOnly,
     "Настройки"},
    {"section-error-light-1440x900.png", "Section.qml", 1440, 900, false, Backend::Failing, "Клиенты"},
    {"profile-dialog-light-1440x900.png", "ProfileDialog.qml", 1440, 900, false, Backend::Workspace,
     "Настройки"},
    {"profile-dialog-dark-1440x900.png", "ProfileDialog.qml", 1440, 900, true, Backend::Workspace,
     "Настройки"},
    {"section-spreadsheets-full-light-1440x900.png", "Section.qml", 1440, 900, false, Backend::Spreadsheets,
     "Таблицы"},
    {"section-spreadsheets-full-dark-1440x900.png", "Section.qml", 1440, 900, true, Backend::Spreadsheets,
     "Таблицы"},
    {"section-spreadsheets-empty-light-1440x900.png", "Section.qml", 1440, 900, false, Backend::Blank,
     "Таблицы"},
    {"section-spreadsheets-empty-dark-1440x900.png", "Section.qml", 1440, 900, true, Backend::Blank,
     "Таблицы"},
    {"spreadsheet-name-dialog-light-1440x900.png", "ProfileDialog.qml", 1440, 900, false,
     Backend::Spreadsheets, "Таблицы"},
    {"spreadsheet-name-dialog-dark-1440x900.png", "ProfileDialog.qml", 1440, 900, true, Backend::Spreadsheets,
     "Таблицы"},
    {"spreadsheet-editor-empty-light-1440x900.png", "SpreadsheetEditor.qml", 1440, 900, false,
     Backend::Spreadsheets, "empty"},
    {"spreadsheet-editor-empty-dark-1440x900.png", "SpreadsheetEditor.qml", 1440, 900, true,
     Backend::Spreadsheets, "empty"},
    {"spreadsheet-editor-cells-light-1440x900.png", "SpreadsheetEditor.qml", 1440, 900, false,
     Backend::Spreadsheets, "cells"},
    {"spreadsheet-editor-cells-dark-1440x900.png", "SpreadsheetEditor.qml", 1440, 900, true,
     Backend::Spreadsheets, "cells"},
    {"spreadsheet-editor-message-light-1440x900.png", "SpreadsheetEditor.qml", 1440, 900, false,
     Backend::Spreadsheets, "message"},
    {"spreadsheet-editor-message-dark-1440x900.png", "SpreadsheetEditor.qml", 1440, 900, true,
     Backend::Spreadsheets, "message"},
    {"spreadsheet-editor-cells-light-800x600.png", "SpreadsheetEditor.qml", 800, 600, false,
     Backend::Spreadsheets, "cells"},
    {"profile-dialog-light-800x600.png", "ProfileDialog.qml", 800, 600, false, Backend::Workspace,
     "Настройки"},
    {"section-payments-empty-light-1440x900.png", "Section.qml", 1440, 900, false, Backend::Empty,
     "Кассы и платежи"},
    {"section-payments-empty-dark-1440x900.png", "Section.qml", 1440, 900, true, Backend::Empty,
     "Кассы и платежи"},
    {"cashbox-dialog-light-1440x900.png", "PaymentDialogs.qml", 1440, 900, false, Backend::Workspace,
     "cashbox"},
    {"cashbox-dialog-dark-1440x900.png", "PaymentDialogs.qml", 1440, 900, true, Backend::Workspace,
     "cashbox"},
    {"cashbox-dialog-errors-light-1440x900.png", "PaymentDialogs.qml", 1440, 900, false, Backend::Workspace,
     "cashbox-errors"},
    {"cashbox-dialog-errors-dark-1440x900.png", "PaymentDialogs.qml", 1440, 900, true, Backend::Workspace,
     "cashbox-errors"},
    {"payment-dialog-light-1440x900.png", "PaymentDialogs.qml", 1440, 900, false, Backend::Workspace,
     "payment"},
    {"payment-dialog-dark-1440x900.png", "PaymentDialogs.qml", 1440, 900, true, Backend::Workspace,
     "payment"},
    {"payment-dialog-errors-light-1440x900.png", "PaymentDialogs.qml", 1440, 900, false, Backend::Workspace,
     "payment-errors"},
    {"payment-dialog-errors-dark-1440x900.png", "PaymentDialogs.qml", 1440, 900, true, Backend::Workspace,
     "payment-errors"},
    {"payment-dialog-light-800x600.png", "PaymentDialogs.qml", 800, 600, false, Backend::Workspace,
     "payment"},
    {"payment-dialog-orders-light-1440x900.png", "PaymentDialogs.qml", 1440, 900, false, Backend::Workspace,
     "payment-orders"},
    {"payment-dialog-orders-dark-1440x900.png", "PaymentDialogs.qml", 1440, 900, true, Backend::Workspace,
     "payment-orders"},
    // Online booking: the section full and empty, the status dialog, and the settings dialog as
    // it opens, refused with messages, and refused further down its long form.
    {"booking-full-light-1440x900.png", "Section.qml", 1440, 900, false, Backend::BookingFull,
     "Онлайн-запись"},
    {"booking-full-dark-1440x900.png", "Section.qml", 1440, 900, true, Backend::BookingFull, "Онлайн-запись"},
    {"booking-empty-light-1440x900.png", "Section.qml", 1440, 900, false, Backend::BookingEmpty,
     "Онлайн-запись"},
    {"booking-empty-dark-1440x900.png", "Section.qml", 1440, 900, true, Backend::BookingEmpty,
     "Онлайн-запись"},
    {"booking-status-light-1440x900.png", "BookingDialog.qml", 1440, 900, false, Backend::BookingFull,
     "status"},
    {"booking-status-dark-1440x900.png", "BookingDialog.qml", 1440, 900, true, Backend::BookingFull,
     "status"},
    {"booking-settings-light-1440x900.png", "BookingDialog.qml", 1440, 900, false, Backend::BookingFull,
     "settings"},
    {"booking-settings-dark-1440x900.png", "BookingDialog.qml", 1440, 900, true, Backend::BookingFull,
     "settings"},
    {"booking-settings-errors-light-1440x900.png", "BookingDialog.qml", 1440, 900, false,
     Backend::BookingFull, "errors"},
    {"booking-settings-errors-dark-1440x900.png", "BookingDialog.qml", 1440, 900, true, Backend::BookingFull,
     "errors"},
    {"booking-settings-scrolled-light-1440x900.png", "BookingDialog.qml", 1440, 900, false,
     Backend::BookingFull, "scrolled"},
    {"booking-settings-scrolled-dark-1440x900.png", "BookingDialog.qml", 1440, 900, true,
     Backend::BookingFull, "scrolled"},
    {"booking-settings-errors-dark-800x600.png", "BookingDialog.qml", 800, 600, true, Backend::BookingFull,
     "errors"},
    {"update-optional-light-1280x720.png", "Update.qml", 1280, 720, false, Backend::Update, "optional"},
    {"update-optional-dark-1280x720.png", "Update.qml", 1280, 720, true, Backend::Update, "optional"},
    {"update-mandatory-light-1280x720.png", "Update.qml", 1280, 720, false, Backend::Update, "mandatory"},
    {"update-mandatory-dark-1280x720.png", "Update.qml", 1280, 720, true, Backend::Update, "mandatory"},
    {"update-downloading-light-1280x720.png", "Update.qml", 1280, 720, false, Backend::Update, "downloading"},
    {"update-downloading-dark-1280x720.png", "Update.qml", 1280, 720, true, Backend::Update, "downloading"},
    {"update-failed-light-1280x720.png", "Update.qml", 1280, 720, false, Backend::Update, "failed"},
    {"update-failed-dark-1280x720.png", "Update.qml", 1280, 720, true, Backend::Update, "failed"},
    {"update-mandatory-light-800x600.png", "Update.qml", 800, 600, false, Backend::Update, "mandatory"},
    // Stock: the section full and empty, its two dialogs as they open and with field messages.
    {"section-stock-full-light-1440x900.png", "Section.qml", 1440, 900, false, Backend::Stock, "Склад"},
    {"section-stock-full-dark-1440x900.png", "Section.qml", 1440, 900, true, Backend::Stock, "Склад"},
    {"section-stock-empty-light-1440x900.png", "Section.qml", 1440, 900, false, Backend::Blank, "Склад"},
    {"section-stock-empty-dark-1440x900.png", "Section.qml", 1440, 900, true, Backend::Blank, "Склад"},
    {"stock-item-light-1440x900.png", "StockDialog.qml", 1440, 900, false, Backend::Stock, "item"},
    {"stock-item-dark-1440x900.png", "StockDialog.qml", 1440, 900, true, Backend::Stock, "item"},
    {"stock-item-errors-light-1440x900.png", "StockDialog.qml", 1440, 900, false, Backend::Stock,
     "item-errors"},
    {"stock-item-errors-dark-1440x900.png", "StockDialog.qml", 1440, 900, true, Backend::Stock,
     "item-errors"},
    {"stock-item-errors-light-800x600.png", "StockDialog.qml", 800, 600, false, Backend::Stock,
     "item-errors"},
    {"stock-movement-light-1440x900.png", "StockDialog.qml", 1440, 900, false, Backend::Stock, "movement"},
    {"stock-movement-dark-1440x900.png", "StockDialog.qml", 1440, 900, true, Backend::Stock, "movement"},
    {"stock-movement-errors-light-1440x900.png", "StockDialog.qml", 1440, 900, false, Backend::Stock,
     "movement-errors"},
    {"stock-movement-errors-dark-1440x900.png", "StockDialog.qml", 1440, 900, true, Backend::Stock,
     "movement-errors"},

    // Team and branches: the section without a team, and each dialog with its field messages.
    {"section-team-empty-light-1440x900.png", "Section.qml", 1440, 900, false, Backend::NoTeam,
     "Команда и филиалы"},
    {"section-team-empty-dark-1440x900.png", "Section.qml", 1440, 900, true, Backend::NoTeam,
     "Команда и филиалы"},
    {"team-invite-dialog-errors-light-1440x900.png", "TeamDialog.qml", 1440, 900, false, Backend::Workspace,
     "invite"},
    {"team-invite-dialog-errors-dark-1440x900.png", "TeamDialog.qml", 1440, 900, true, Backend::Workspace,
     "invite"},
    {"team-member-dialog-errors-light-1440x900.png", "TeamDialog.qml", 1440, 900, false, Backend::Workspace,
     "member"},
    {"team-member-dialog-errors-dark-1440x900.png", "TeamDialog.qml", 1440, 900, true, Backend::Workspace,
     "member"},
    {"team-member-dialog-owner-light-1440x900.png", "TeamDialog.qml", 1440, 900, false, Backend::Workspace,
     "owner"},
    {"team-member-dialog-own-email-light-1440x900.png", "TeamDialog.qml", 1440, 900, false,
     Backend::Workspace, "ownEmail"},
    {"team-member-dialog-own-email-dark-1440x900.png", "TeamDialog.qml", 1440, 900, true, Backend::Workspace,
     "ownEmail"},
    {"team-location-dialog-errors-light-1440x900.png", "TeamDialog.qml", 1440, 900, false, Backend::Workspace,
     "newBranch"},
    {"team-location-dialog-errors-dark-1440x900.png", "TeamDialog.qml", 1440, 900, true, Backend::Workspace,
     "newBranch"},
    {"team-location-dialog-edit-errors-light-1440x900.png", "TeamDialog.qml", 1440, 900, false,
     Backend::Workspace, "branch"},
    {"team-location-dialog-edit-errors-dark-1440x900.png", "TeamDialog.qml", 1440, 900, true,
     Backend::Workspace, "branch"},
    {"team-member-dialog-errors-light-800x600.png", "TeamDialog.qml", 800, 600, false, Backend::Workspace,
     "member"},

    // Nothing clipped at the two common laptop sizes: the hero's last line, the registration card
    // beside the theme button, the selected sidebar entry beside its badge, the body's margins.
    {"fit-signin-light-1280x720.png", "SignIn.qml", 1280, 720, false},
    {"fit-signin-dark-900x720.png", "SignIn.qml", 900, 720, true},
    {"fit-signin-light-900x720.png", "SignIn.qml", 900, 720, false},
    {"fit-registration-light-1280x720.png", "Registration.qml", 1280, 720, false},
    {"fit-registration-dark-1280x720.png", "Registration.qml", 1280, 720, true},
    {"fit-registration-light-900x720.png", "Registration.qml", 900, 720, false},
    {"fit-section-team-light-1280x720.png", "Section.qml", 1280, 720, false, Backend::Workspace,
     "Команда и филиалы"},
    {"fit-section-team-dark-1280x720.png", "Section.qml", 1280, 720, true, Backend::Workspace,
     "Команда и филиалы"},
    {"fit-section-team-light-1000x720.png", "Section.qml", 1000, 720, false, Backend::Workspace,
     "Команда и филиалы"},
    {"fit-section-booking-light-900x720.png", "Section.qml", 900, 720, false, Backend::Workspace,
     "Онлайн-запись"},
    {"fit-dashboard-light-1000x720.png", "Dashboard.qml", 1000, 720, false, Backend::Workspace},

    // The order dialogs between a confirm and its end: the editor while its save runs, refused by
    // the server, lost to a colleague's change; the new-order dialog asking before it drops input.
    {"order-edit-saving-light-1440x900.png", "OrderSaveStates.qml", 1440, 900, false, Backend::Workspace,
     "saving"},
    {"order-edit-saving-dark-1440x900.png", "OrderSaveStates.qml", 1440, 900, true, Backend::Workspace,
     "saving"},
    {"order-edit-failed-light-1440x900.png", "OrderSaveStates.qml", 1440, 900, false, Backend::SaveFails,
     "failed"},
    {"order-edit-failed-dark-1440x900.png", "OrderSaveStates.qml", 1440, 900, true, Backend::SaveFails,
     "failed"},
    {"order-edit-failed-light-800x600.png", "OrderSaveStates.qml", 800, 600, false, Backend::SaveFails,
     "failed"},
    {"order-edit-conflict-light-1440x900.png", "OrderSaveStates.qml", 1440, 900, false, Backend::SaveConflict,
     "conflict"},
    {"order-edit-conflict-dark-1440x900.png", "OrderSaveStates.qml", 1440, 900, true, Backend::SaveConflict,
     "conflict"},
    {"order-edit-conflict-dark-800x600.png", "OrderSaveStates.qml", 800, 600, true, Backend::SaveConflict,
     "conflict"},
    {"order-new-discard-light-1440x900.png", "OrderSaveStates.qml", 1440, 900, false, Backend::Workspace,
     "discard"},
    {"order-new-discard-dark-1440x900.png", "OrderSaveStates.qml", 1440, 900, true, Backend::Workspace,
     "discard"},
    {"order-new-discard-light-800x600.png", "OrderSaveStates.qml", 800, 600, false, Backend::Workspace,
     "discard"},
};

// A newcomer's first walk through the app, at three window sizes in both themes: the file names
// start with "tour-", so `scripts/screenshot OUTDIR tour-` renders just these. The drawer exists
// only below 980 wide.
std::vector<Scene> tourScenes()
{
    // One screen of the tour before it is multiplied by sizes and themes.
    struct Shot {
        const char *name;
        const char *qml;
        Backend backend;
        // True for a screen that can't be shown in a wide window. It drops the sizes from 980 up,
        // which leaves 800 of the three below.
        bool narrowOnly = false;
    };
    // Six of these go through three sizes and two themes, which makes 36 scenes. The drawer goes
    // through one size and two themes and adds 2, so the tour has 38.
    const Shot shots[] = {
        {"signin", "SignIn.qml", Backend::Auth},
        {"registration", "Registration.qml", Backend::Auth},
        {"reset-dialog", "ResetForm.qml", Backend::Auth},
        {"dashboard-scrolled", "DashboardScrolled.qml", Backend::Workspace},
        {"profile-menu", "ProfileMenuOpen.qml", Backend::Workspace},
        {"tooltip", "TooltipShown.qml", Backend::Workspace},
        {"drawer", "WorkspaceDrawer.qml", Backend::Workspace, true},
    };
    // 800 is the one width under the 980 limit. Removing it would leave the drawer without a
    // single picture.
    const QSize sizes[] = {{800, 720}, {1280, 720}, {1600, 900}};
    // Scene holds a bare const char pointer, so the generated names must live somewhere after this
    // function returns. Static storage keeps them to the end of the program, and a deque doesn't
    // move its elements when more are pushed to the back. The function is meant to run once: a
    // second call would add the same names again.
    static std::deque<QByteArray> names;
    std::vector<Scene> tour;
    for (const Shot &shot : shots) {
        for (const QSize size : sizes) {
            // For the drawer, 800 passes this test while 1280 and 1600 are skipped.
            if (shot.narrowOnly && size.width() >= 980)
                continue;
            for (const bool dark : {false, true}) {
                // The first arg() call fills the name and the theme together, the next two the
                // numbers. For the sign-in screen, dark, at 800 by 720, this gives
                // "tour-signin-dark-800x720.png".
                names.push_back(
                    QStringLiteral("tour-%1-%2-%3x%4.png")
                        .arg(QLatin1String(shot.name), dark ? QLatin1String("dark") : QLatin1String("light"))
                        .arg(size.width())
                        .arg(size.height())
                        .toUtf8());
                // The pointer is taken from the element just stored in the deque, not from a
                // temporary, which would be gone by the time render() reads it. Section is left
                // null, so no section property is passed to tour scenes.
                tour.push_back(
                    {names.back().constData(), shot.qml, size.width(), size.height(), dark, shot.backend});
            }
        }
    }
    return tour;
}

// The update scenes' servers: each publishes one release, signed with a key made here, and
// answers for its file in the way the scene shows.
struct UpdateBackend {
    // Declared before the service so that it is destroyed after it: the service goes away while
    // the server it was pointed at still exists. Moving an UpdateBackend into the map moves only
    // the pointers, so the server itself stays where it is.
    std::unique_ptr<loopback::Server> server;
    std::unique_ptr<UpdateService> service;
};

// Builds the server and client for one face of the update dialog. The face matters in two places:
// "mandatory" sets the flag and the notes of the release, and "downloading" changes the answer for
// the file. For "optional" and "failed" the two servers are alike, so the difference between those
// pictures comes from the scene. Needs sodium_init() to have succeeded, which main sees to before
// the first call.
UpdateBackend updateBackend(const QString &face)
{
    // libsodium writes a fixed number of bytes through the bare pointers, so both buffers are
    // given their full size up front; an empty QByteArray would be written past its end.
    QByteArray publicKey(crypto_sign_PUBLICKEYBYTES, '\0');
    QByteArray secretKey(crypto_sign_SECRETKEYBYTES, '\0');
    // A new pair for each call. The secret key is used for the one signature below and never
    // leaves this function, while the public key is handed to the service.
    crypto_sign_keypair(reinterpret_cast<unsigned char *>(publicKey.data()),
                        reinterpret_cast<unsigned char *>(secretKey.data()));
    // 12582912 bytes. The same constant goes into the manifest and into the content-length of the
    // download, so the two can't disagree.
    const qint64 size = 12 * 1024 * 1024;
    const bool mandatory = face == u"mandatory";
    // The url is relative and continues the folder of the manifest: "files/…" under
    // /api/v1/updates/ is the path answered further down. Renaming the file or changing the
    // version in its name means changing both.
    const json::Object release{
        {u"platform", u"windows"},
        {u"arch", u"x64"},
        {u"channel", u"stable"},
        {u"version", u"0.3.4"},
        {u"build", 7},
        {u"url", u"files/crm-velmora-0.3.4.zip"},
        {u"sha256", QString(64, u'0')},
        {u"sizeBytes", size},
        {u"mandatory", mandatory},
        {u"notes", mandatory
                       ? u"Исправлена ошибка, из-за которой платежи могли не сохраняться. Установите "
                         u"обновление, чтобы продолжить работу."
                       : u"Быстрее открывается список заказов.\nВ отчётах появилась выручка по филиалам."}};
    // Serialized once and kept as bytes, because a signature covers exact bytes. The same array is
    // signed and then sent.
    const QByteArray payload =
        json::serialize(json::Object{{u"schema", 1}, {u"releases", json::Array{release}}});
    // A detached signature always has this length, which is why the call below can pass nullptr
    // where libsodium would report the length.
    QByteArray signature(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char *>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char *>(payload.constData()),
                         quint64(payload.size()),
                         reinterpret_cast<const unsigned char *>(secretKey.constData()));
    UpdateBackend backend;
    backend.server = std::make_unique<loopback::Server>();
    // The payload travels as Base64 text inside the JSON, not as a nested object. The receiver can
    // decode it to exactly the bytes that were signed; a nested object could come out with other
    // spacing or key order once serialized again, and the signature would no longer match.
    backend.server->on("GET", "/api/v1/updates/manifest.json",
                       loopback::Response::json(json::serialize(
                           json::Object{{u"payload", QString::fromLatin1(payload.toBase64())},
                                        {u"signature", QString::fromLatin1(signature.toBase64())}})));
    // The answer for the file unless the scene is the downloading one: a 404, so a download that
    // is started can't succeed.
    loopback::Response file = loopback::Response::json(404, "{}");
    // The header announces all 12582912 bytes, but the body has size * 27 / 50 of them, 6794772,
    // or 54 percent. The multiplication comes first because 27 / 50 alone would be 0 in integer
    // arithmetic. The product fits easily in a qint64.
    if (face == u"downloading") {
        // Half of the file, on a connection that stays open: the bar stops half-way.
        file.raw = "HTTP/1.1 200 OK\r\ncontent-type: application/zip\r\ncontent-length: " +
                   QByteArray::number(size) + "\r\n\r\n" + QByteArray(size * 27 / 50, 'x');
    }
    backend.server->on("GET", "/api/v1/updates/files/crm-velmora-0.3.4.zip", file);
    // The service gets the public half of the key that signed this very manifest, so a service
    // from one face would not accept the manifest of another. The last argument, 6, is one below
    // the build of 7 in the release.
    backend.service = std::make_unique<UpdateService>(backend.server->baseUrl(), publicKey, 6);
    return backend;
}

// The side lists of the workspace scenes: a few booking requests and a small team.
constexpr char sampleAppointments[] =
    "{\"appointments\":["
    "{\"id\":\"a1\",\"clientName\":\"Ольга Киселёва\",\"date\":\"2025-03-03\",\"time\":\"10:30\","
    "\"serviceName\":\"Диагностика ноутбука\",\"status\":\"new\",\"isRead\":false},"
    "{\"id\":\"a2\",\"clientName\":\"Пётр Орлов\",\"date\":\"2025-03-03\",\"time\":\"14:00\","
    "\"serviceName\":\"Замена экрана\",\"status\":\"confirmed\",\"isRead\":true},"
    "{\"id\":\"a3\",\"name\":\"Мария\",\"date\":\"2025-03-04\",\"status\":\"completed\",\"isRead\":true}]}";
// The actor's memberId is that of the first member, the owner, so the scenes are seen through the
// owner's account. The list mixes active members with an inactive one and adds one branch and one
// open invitation, giving the section something in each of its parts.
constexpr char sampleTeam[] =
    "{\"members\":["
    "{\"id\":\"m1\",\"name\":\"Анна Смирнова\",\"email\":\"anna.smirnova@velmora.ru\",\"role\":\"owner\","
    "\"active\":true},"
    "{\"id\":\"m2\",\"name\":\"Игорь Белов\",\"email\":\"igor@velmora.ru\",\"role\":\"technician\","
    "\"active\":true},"
    "{\"id\":\"m3\",\"name\":\"Светлана Котова\",\"email\":\"sveta@velmora.ru\",\"role\":\"cashier\","
    "\"active\":false}],"
    "\"branches\":[{\"id\":\"b1\",\"name\":\"Центральный\",\"address\":\"ул. Ленина, 12\"}],"
    "\"invitations\":[{\"email\":\"new.master@velmora.ru\",\"role\":\"technician\"}],"
    "\"actor\":{\"memberId\":\"m1\"}}";

// VELMORA_SCENES points at another folder of scenes, for trying one out without rebuilding.
QString scenesDir()
{
    // Read anew for every scene. An empty value counts the same as an unset one and leaves the
    // folder that was compiled in.
    const QString other = qEnvironmentVariable("VELMORA_SCENES");
    return other.isEmpty() ? QStringLiteral(VELMORA_SCENES_DIR) : other;
}

// Waits while keeping the event loop running. Animations, network replies and painting are all
// handled on this thread, so a plain sleep would freeze the very things being waited for. The wait
// can run some milliseconds over, since the time is checked only between rounds.
void pause(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds) {
        // Returns as soon as no event is pending; the 20 is an upper limit for handling events,
        // not a wait.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Without this short sleep the loop would keep a processor core busy whenever there is
        // nothing to handle.
        QThread::msleep(5);
    }
}

// Scenes are shown in the app's own themed window, so pop-ups, tooltips and dialog backdrops
// look as they do in the app.
constexpr char frameQml[] = R"(
import QtQuick
import Velmora
CrmApplicationWindow {
    readonly property Item scene: loader.item
    function load(url, properties) { loader.setSource(url, properties) }
    Loader { id: loader; anchors.fill: parent }
}
)";

// Takes one picture from start to end: theme, window, scene, wait, grab, save. Each call builds
// its own window and destroys it on return, on the failing paths too, whereas the engine, the
// theme singleton and the api are shared with the other scenes. A failure is printed and returned
// as false, so that main can go on with the next scene. A null updates is allowed and means that
// the scene gets no updateService property.
bool render(QQmlEngine &engine, CrmApi &api, UpdateService *updates, const Scene &scene, const QDir &out)
{
    // The lookup by type works only once the module has been imported, which main does with its
    // probe component. The engine owns the singleton and keeps one for all scenes, so the theme
    // must be set here each time or a light scene would inherit the dark look of the one before.
    auto *theme = engine.singletonInstance<CrmTheme *>(qmlTypeId("Velmora", 1, 0, "CrmTheme"));
    // With no transition the colours jump straight to their final values. Otherwise a grab could
    // catch the blend between two themes.
    theme->setTransitionDuration(0);
    theme->setIsDark(scene.dark);

    QQmlComponent frame(&engine);
    frame.setData(frameQml, QUrl());
    // The caller owns the object that comes back. It is declared after the component and so is
    // destroyed before it, and the loaded scene goes with the window.
    std::unique_ptr<QObject> created(
        frame.createWithInitialProperties({{QStringLiteral("isDark"), scene.dark}}));
    // Null in two cases: the QML failed to compile or be created, or its root is not a window. The
    // message printed below covers the first.
    auto *window = qobject_cast<QQuickWindow *>(created.get());
    if (!window) {
        std::fprintf(stderr, "%s\n", qPrintable(frame.errorString()));
        return false;
    }
    // Done before the scene is loaded, so that a layout which depends on the width, such as the
    // drawer below 980, starts out at the right size.
    window->resize(scene.width, scene.height);
    const QVariant url = QUrl::fromLocalFile(scenesDir() + u'/' + QLatin1String(scene.qml));
    // Passed along with the URL so that the Loader sets them while creating the item. Set
    // afterwards, they would come too late for code that runs on completion.
    QVariantMap properties{{QStringLiteral("api"), QVariant::fromValue(&api)},
                           {QStringLiteral("isDark"), scene.dark}};
    // Left out when null, so that the scene keeps its own default. The text goes through fromUtf8
    // because many of the section titles are Cyrillic.
    if (scene.section)
        properties.insert(QStringLiteral("section"), QString::fromUtf8(scene.section));
    if (updates)
        properties.insert(QStringLiteral("updateService"), QVariant::fromValue(updates));
    // An untyped QML function takes its parameters as QVariant, so both arguments have to be
    // declared as such. The map is wrapped in one more QVariant to arrive as a single object.
    QMetaObject::invokeMethod(window, "load", Q_ARG(QVariant, url), Q_ARG(QVariant, QVariant(properties)));
    // Can be read straight away because a Loader that isn't asynchronous finishes loading a local
    // file inside setSource(). It is null when the file is missing or has an error.
    QObject *root = window->property("scene").value<QObject *>();
    if (!root) {
        std::fprintf(stderr, "%s: the scene did not load\n", scene.file);
        return false;
    }
    window->show();
    // Keep the pointer off the window, or whatever lies under it shows its hover look.
    QCursor::setPos(window->screen(), window->screen()->geometry().bottomRight());
    QElapsedTimer timer;
    timer.start();
    // A scene that has no `ready` property reads as false here and so ends in the timeout, like
    // one that never reaches its state.
    while (!root->property("ready").toBool()) {
        // A limit for each scene, 15 seconds, so that one stuck scene costs a line in the error
        // output and not the whole run.
        if (timer.elapsed() > 15000) {
            std::fprintf(stderr, "%s: the scene never became ready\n", scene.file);
            return false;
        }
        // The events handled in here are what lets the scene move on to `ready`; without them the
        // loop could only time out.
        pause(20);
    }
    // Let pop-up transitions and the first frames settle.
    pause(700);
    // Reads back what the scene graph renders for this window, so other windows on the screen
    // don't show up in the picture.
    const QImage image = window->grabWindow();
    const QString path = out.filePath(QLatin1String(scene.file));
    // The null test catches a failed grab. The image format follows from the file name's
    // extension, and an existing file is overwritten.
    if (image.isNull() || !image.save(path)) {
        std::fprintf(stderr, "%s: cannot grab or write\n", scene.file);
        return false;
    }
    // Goes to standard output while errors go to standard error, so the output is a plain list of
    // the pictures written.
    std::printf("%s\n", qPrintable(path));
    return true;
}

} // namespace

// Prepares the style and the QML module, starts one local server for each kind of backend, then
// renders the chosen scenes one by one. All servers are started even if the filter picks a single
// scene. Ends with 0 when each chosen scene was written, 1 when the setup or a scene failed, and 2
// when the folder argument is missing.
int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: velmora_screenshot OUTDIR [FILTER]\n");
        return 2;
    }
    QDir out(arguments[1]);
    // Creates the folder along with any parents, and succeeds too when it already exists.
    if (!out.mkpath(QStringLiteral(".")))
        return 1;
    // value() gives an empty string when the argument isn't there, which selects everything;
    // operator[] would be out of range.
    const QString filter = arguments.value(2);

    // Qt Quick Controls picks its style when the controls are first loaded, so this has to come
    // before any QML that imports them.
    QQuickStyle::setStyle(QStringLiteral("Material"));
    CrmTheme::registerFonts();
    QQmlEngine engine;
    // Must precede the probe, which is the first to look for the module on this path.
    engine.addImportPath(QStringLiteral(VELMORA_QML_DIR));
    // The module registers its types when first imported; the theme is looked up by type below.
    QQmlComponent probe(&engine);
    // Compiling the component is enough to resolve the import; the object is never created. An
    // error here ends the run at once, because render() relies on the registered theme.
    probe.setData("import Velmora\nimport QtQml\nQtObject {}\n", QUrl());
    if (probe.isError()) {
        std::fprintf(stderr, "%s\n", qPrintable(probe.errorString()));
        return 1;
    }

    // The server's side of the scenes: a refused sign-in, a sign-up that never gets its answer,
    // and an accepted reset request.
    loopback::Server server;
    server.on("POST", "/api/v1/auth/sign-in",
              loopback::Response::json(401, R"({"message":"Неверный email или пароль"})"));
    // The answer is held back, so the registration form stays busy for as long as its scene needs.
    server.on("POST", "/api/v1/auth/sign-up", loopback::Response::json("{}").hold());
    server.on("POST", "/api/auth/request-password-reset", loopback::Response::json("{}"));
    // Shared by the Auth and Update scenes. It is declared after its server, so it is destroyed
    // first.
    CrmApi api(server.baseUrl());

    // The workspace screens: a realistic workspace, the same read-only, one that fails to load,
    // and one without orders.
    std::map<Backend, std::unique_ptr<loopback::Server>> workspaceServers;
    // Declared after the servers map for the same reason: locals go in reverse order, so the
    // clients disappear before the servers they talk to.
    std::map<Backend, std::unique_ptr<CrmApi>> workspaceApis;
    // These four differ only in the options and in the answer to the workspace request; the
    // remaining routes are the same for all of them.
    for (const Backend backend : {Backend::Workspace, Backend::ReadOnly, Backend::Failing, Backend::Empty}) {
        auto workspaceServer = std::make_unique<loopback::Server>();
        testsupport::WorkspaceOptions options;
        // 200 orders fill the lists and charts of the dashboard; Empty asks for none at all.
        options.orders = backend == Backend::Empty ? 0 : 200;
        options.readOnly = backend == Backend::ReadOnly;
        // Hands the generator the time of the run instead of a fixed one, read anew for each
        // backend.
        options.now = currentInstant();
        workspaceServer->on("GET", "/api/v1/workspace",
                            backend == Backend::Failing
                                ? loopback::Response::json(503, R"({"message":"Сервер временно недоступен"})")
                                : loopback::Response::json(testsupport::generateWorkspaceBytes(options)));
        workspaceServer->on("GET", "/api/appointments", loopback::Response::json(sampleAppointments));
        workspaceServer->on("GET", "/api/team", loopback::Response::json(sampleTeam));
        // A save never gets its answer, so that a scene can show one under way.
        workspaceServer->on("PUT", "/api/v1/workspace", loopback::Response::json(R"({"version":2})").hold());
        // The address is taken from the server before the pointer is moved into the map on the
        // next line. After the move the local pointer is null and can't be used.
        workspaceApis[backend] = std::make_unique<CrmApi>(workspaceServer->baseUrl());
        workspaceServers[backend] = std::move(workspaceServer);
    }

    // The spreadsheets: a few of them, the first without cells and the second with a column of
    // figures, a formula and texts; and a workspace without any.
    {
        json::ArrayBuilder list;
        // Wraps a set of cells into a one-sheet array, so the four spreadsheets differ only in
        // title and cells. The ids of the sheets repeat across spreadsheets but are unique within
        // each.
        const auto sheet = [](const json::Object &cells) {
            return json::Array{json::Object{{u"id", u"sheet-1"},
                                            {u"name", u"Лист 1"},
                                            {u"rowCount", 30},
                                            {u"columnCount", 12},
                                            {u"cells", cells},
                                            {u"styles", json::Object()},
                                            {u"merges", json::Array()}}};
        };
        json::ObjectBuilder figures;
        // Cell keys are "row:column", both counted from zero, so "0:2" is the cell shown as C1.
        figures.insert(u"0:0", u"Мастер").insert(u"0:1", u"Часы").insert(u"0:2", u"Ставка, ₽");
        const char16_t *masters[] = {
            u"Ковалёв Игорь",  u"Смирнова Анна", u"Белов Олег",     u"Котова Светлана", u"Орлов Пётр",
            u"Киселёва Ольга", u"Миронов Денис", u"Соколова Ирина", u"Фёдоров Артём",   u"Захарова Мария"};
        // Fills rows 1 to 10, below the headings in row 0. The bound must match the ten names
        // above. The hours go from 120 to 183 in steps of 7, and they are stored as text, as are
        // all the other cells.
        for (int i = 0; i < 10; ++i) {
            figures.insert(QStringLiteral("%1:0").arg(i + 1), QStringView(masters[i]));
            figures.insert(QStringLiteral("%1:1").arg(i + 1), QString::number(120 + 7 * i));
            figures.insert(QStringLiteral("%1:2").arg(i + 1), u"900");
        }
        // Row 11 is the line right under the last name. The formula counts rows from one, so
        // B2:B11 covers the keys "1:1" to "10:1", and the sum is 10 * 120 + 7 * 45 = 1515. Adding
        // rows above means moving this line and widening the range.
        figures.insert(u"11:0", u"Итого").insert(u"11:1", u"=СУММ(B2:B11)");
        list.append(
            json::Object{{u"id", u"spreadsheet-1"}, {u"title", u"Новая таблица"}, {u"sheets", sheet({})}});
        list.append(json::Object{{u"id", u"spreadsheet-2"},
                                 {u"title", u"Выработка мастеров"},
                                 {u"sheets", sheet(figures.build())}});
        // This entry carries its title under "name" where the others use "title", so the list
        // shows both spellings of the data.
        list.append(
            json::Object{{u"id", u"spreadsheet-3"}, {u"name", u"Закупки на март"}, {u"sheets", sheet({})}});
        list.append(
            json::Object{{u"id", u"spreadsheet-4"}, {u"title", u"Поставщики"}, {u"sheets", sheet({})}});
        // Both passes share the code, but list.build() is called in the first one only, since
        // Blank gets no spreadsheets.
        for (const Backend backend : {Backend::Spreadsheets, Backend::Blank}) {
            // A new builder in each pass, so nothing from Spreadsheets ends up in the snapshot of
            // Blank.
            json::ObjectBuilder snapshot;
            snapshot.insert(u"orders", json::Array());
            // The key is left out for Blank instead of being given an empty array, so these scenes
            // also show how a snapshot without the key is taken.
            if (backend == Backend::Spreadsheets)
                snapshot.insert(u"spreadsheets", list.build());
            const json::Object document{
                {u"snapshot", snapshot.build()}, {u"version", 1}, {u"readOnly", false}};
            auto sheetsServer = std::make_unique<loopback::Server>();
            sheetsServer->on("GET", "/api/v1/workspace", loopback::Response::json(json::serialize(document)));
            sheetsServer->on("GET", "/api/appointments", loopback::Response::json(sampleAppointments));
            sheetsServer->on("GET", "/api/team", loopback::Response::json(sampleTeam));
            workspaceApis[backend] = std::make_unique<CrmApi>(sheetsServer->baseUrl());
            workspaceServers[backend] = std::move(sheetsServer);
        }
    }

    // Online booking: a workspace with its booking settings, and many requests or none.
    {
        testsupport::WorkspaceOptions options;
        options.orders = 20;
        options.now = currentInstant();
        // Generated once and sent by both booking servers, so the full and the empty pictures
        // differ by the requests alone.
        const QByteArray workspace = testsupport::generateWorkspaceBytes(options);
        const char16_t *clients[] = {u"Ольга Киселёва", u"Пётр Орлов",    u"Мария Белова",  u"Денис Миронов",
                                     u"Ирина Соколова", u"Артём Фёдоров", u"Анна Захарова", u"Сергей Котов"};
        const char16_t *services[] = {u"Диагностика", u"Замена экрана", u"Замена аккумулятора"};
        // Read by index together with the clients: three new, two confirmed, two completed and one
        // cancelled. Both arrays need at least as many entries as the loop below has steps.
        const char16_t *statuses[] = {u"new",       u"new",       u"confirmed", u"new",
                                      u"completed", u"cancelled", u"confirmed", u"completed"};
        json::ArrayBuilder requests;
        // Dates advance every second request, because i / 2 is an integer division: days 17, 17,
        // 18, 18 and so on up to 20, at 11:00 for an even i and 15:30 for an odd one. Only the
        // first two requests are unread, so the fourth is new and yet read. The three services
        // repeat in turn through i % 3.
        for (int i = 0; i < 8; ++i)
            requests.append(json::Object{{u"id", QStringLiteral("appointment-%1").arg(i + 1)},
                                         {u"status", QStringView(statuses[i])},
                                         {u"isRead", i > 1},
                                         {u"date", QStringLiteral("2026-12-%1").arg(17 + i / 2)},
                                         {u"time", i % 2 ? u"15:30" : u"11:00"},
                                         {u"serviceName", QStringView(services[i % 3])},
                                         {u"clientName", QStringView(clients[i])}});
        // Built once ahead of the loop; BookingEmpty sends an array of no elements under the same
        // key, not an answer without the key.
        const json::Array full = requests.build();
        for (const Backend backend : {Backend::BookingFull, Backend::BookingEmpty}) {
            auto bookingServer = std::make_unique<loopback::Server>();
            bookingServer->on("GET", "/api/v1/workspace", loopback::Response::json(workspace));
            bookingServer->on(
                "GET", "/api/appointments",
                loopback::Response::json(json::serialize(json::Object{
                    {u"appointments", backend == Backend::BookingFull ? full : json::Array()}})));
            bookingServer->on("GET", "/api/team", loopback::Response::json(sampleTeam));
            workspaceApis[backend] = std::make_unique<CrmApi>(bookingServer->baseUrl());
            workspaceServers[backend] = std::move(bookingServer);
        }
    }

    // The stock catalogue: parts, goods and consumables, some running low, one entry another client
    // wrote without a quantity.
    {
        // The numbers are quantity, reserved and reorder point, in that order. All three are plain
        // integers, so swapping two of them compiles without a word.
        const auto item = [](const char16_t *id, const char16_t *name, qint64 quantity, qint64 reserved,
                             qint64 reorderPoint) {
            // Money is counted in whole kopecks: 120000 is 1200 roubles and 250000 is 2500. Each
            // entry made here has the same cost, price and category.
            return json::Object{{u"id", id},
                                {u"name", name},
                                {u"kind", u"part"},
                                {u"category", u"Запчасти"},
                                {u"quantity", quantity},
                                {u"reserved", reserved},
                                {u"reorderPoint", reorderPoint},
                                {u"costKopecks", 120000},
                                {u"priceKopecks", 250000},
                                {u"active", true}};
        };
        // The third and fourth entries are the ones running low: 2 against a reorder point of 5,
        // and 0 against 1. The others stay above theirs even after the reserved pieces are taken
        // off, for example 10 - 3 = 7 against 4. The last entry skips the helper because it has to
        // lack the other fields.
        const json::Array catalog{item(u"catalog-1", u"Дисплей iPhone 13", 12, 2, 3),
                                  item(u"catalog-2", u"Аккумулятор Galaxy S21", 10, 3, 4),
                                  item(u"catalog-3", u"Термопаста, 4 г", 2, 0, 5),
                                  item(u"catalog-4", u"Шлейф зарядки Redmi Note 11", 0, 0, 1),
                                  item(u"catalog-5", u"Защитное стекло, универсальное", 48, 6, 10),
                                  json::Object{{u"id", u"catalog-6"}, {u"name", u"Клей B-7000"}}};
        const json::Object document{
            {u"snapshot", json::Object{{u"orders", json::Array()}, {u"catalog", catalog}}},
            {u"version", 1},
            {u"readOnly", false}};
        auto stockServer = std::make_unique<loopback::Server>();
        stockServer->on("GET", "/api/v1/workspace", loopback::Response::json(json::serialize(document)));
        stockServer->on("GET", "/api/appointments", loopback::Response::json(sampleAppointments));
        stockServer->on("GET", "/api/team", loopback::Response::json(sampleTeam));
        workspaceApis[Backend::Stock] = std::make_unique<CrmApi>(stockServer->baseUrl());
        workspaceServers[Backend::Stock] = std::move(stockServer);
    }

    // The team section before any team arrived: the workspace answers, the team does not.
    {
        auto noTeamServer = std::make_unique<loopback::Server>();
        testsupport::WorkspaceOptions options;
        options.orders = 20;
        options.now = currentInstant();
        // Only the team request fails on this server. A workspace that failed as well would show
        // the error of the whole screen and hide the state wanted here.
        noTeamServer->on("GET", "/api/v1/workspace",
                         loopback::Response::json(testsupport::generateWorkspaceBytes(options)));
        noTeamServer->on("GET", "/api/appointments", loopback::Response::json(sampleAppointments));
        noTeamServer->on("GET", "/api/team", loopback::Response::json(503, R"({"message":"Недоступно"})"));
        workspaceApis[Backend::NoTeam] = std::make_unique<CrmApi>(noTeamServer->baseUrl());
        workspaceServers[Backend::NoTeam] = std::move(noTeamServer);
    }
    // Saves that end badly. One server refuses every save; the other is a workspace where a
    // colleague changes the status of the order a save edits just before that save arrives, so
    // each save is answered with 409 and the workspace loaded again shows the colleague's status.
    {
        testsupport::WorkspaceOptions options;
        options.orders = 200;
        options.now = currentInstant();
        // Kept as a document, not as bytes, because the conflict server has to take it apart. Both
        // servers start from this same data.
        const json::Object document = testsupport::generateWorkspaceDocument(options);
        auto failingServer = std::make_unique<loopback::Server>();
        failingServer->on("GET", "/api/v1/workspace", loopback::Response::json(json::serialize(document)));
        failingServer->on("GET", "/api/appointments", loopback::Response::json(sampleAppointments));
        failingServer->on("GET", "/api/team", loopback::Response::json(sampleTeam));
        // Nothing is stored, so a workspace loaded after the refusal is the same as before it.
        failingServer->on("PUT", "/api/v1/workspace",
                          loopback::Response::json(500, R"({"message":"Сервер перегружен"})"));
        workspaceApis[Backend::SaveFails] = std::make_unique<CrmApi>(failingServer->baseUrl());
        workspaceServers[Backend::SaveFails] = std::move(failingServer);

        // Touched only by the server's thread, one request at a time.
        struct Stored {
            // The whole workspace as the server has it at present; the GET handler sends it and
            // the PUT handler replaces it.
            json::Object snapshot;
            // Grows by one with each save that arrives, though none of them is accepted.
            qint64 version = 1;
        };
        // Shared by the two handlers below, so what one writes the other reads. Each lambda holds
        // its own reference, which keeps the data alive after this block has ended.
        auto stored = std::make_shared<Stored>();
        stored->snapshot = document.get(u"snapshot").toObject();
        // Falls back to 1 when the document has no version number.
        stored->version = document.get(u"version").toInt(1);
        auto conflictServer = std::make_unique<loopback::Server>();
        // Builds the answer on each request, unlike the fixed responses elsewhere, because the
        // snapshot may have changed since the last one.
        conflictServer->on("GET", "/api/v1/workspace", [stored](const loopback::Request &) {
            return loopback::Response::json(json::serialize(json::Object{
                {u"snapshot", stored->snapshot}, {u"version", stored->version}, {u"readOnly", false}}));
        });
        // Refuses each save without looking at the version it carries. Of the request only the
        // orders are read, and only to find the one to change; none of the sent values is stored.
        conflictServer->on("PUT", "/api/v1/workspace", [stored](const loopback::Request &request) {
            const json::Array sent =
                json::parse(request.body).toObject().get(u"snapshot").toObject().get(u"orders").toArray();
            json::Array orders = stored->snapshot.get(u"orders").toArray();
            // The edited order is the one the save sends otherwise than it is stored.
            for (qsizetype i = 0; i < orders.size() && i < sent.size(); ++i) {
                // Orders are compared by position, not by id, which works as long as the client
                // sends them in the order it got them. The loop ends at the shorter of the two
                // lists, and an order that exists only in the request is passed over.
                if (sent[i] == orders[i])
                    continue;
                const json::Object order = orders[i].toObject();
                // Picks a status that is sure to differ from the stored one: in_progress becomes
                // waiting_parts, and anything else becomes in_progress. Writing one fixed status
                // would change nothing for an order that already has it.
                const bool inProgress = order.get(u"status").toString() == u"in_progress";
                // Both calls return a changed copy, so the result has to be assigned back. The
                // other fields of the order stay as they were stored.
                orders = orders.replaced(
                    i, order.inserted(u"status", inProgress ? u"waiting_parts" : u"in_progress"));
                // Stops at the first difference, so a save changes one order at most.
                break;
            }
            // When no order differed, this puts the same list back. The version still goes up and
            // the answer is still 409.
            stored->snapshot = stored->snapshot.inserted(u"orders", orders);
            stored->version += 1;
            return loopback::Response::json(409, R"({"message":"Версия устарела"})");
        });
        conflictServer->on("GET", "/api/appointments", loopback::Response::json(sampleAppointments));
        conflictServer->on("GET", "/api/team", loopback::Response::json(sampleTeam));
        workspaceApis[Backend::SaveConflict] = std::make_unique<CrmApi>(conflictServer->baseUrl());
        workspaceServers[Backend::SaveConflict] = std::move(conflictServer);
    }
    // Returns 1 when the library is already initialised, so only a negative value is a failure. It
    // has to come before updateBackend(), which makes keys.
    if (sodium_init() < 0)
        return 1;
    // The downloads the update scenes start go to a folder of this run, removed at its end.
    QTemporaryDir downloads;
    // On Unix, Qt takes its temporary folder from this variable. It is set after the folder itself
    // was created, and before any scene can start a download.
    qputenv("TMPDIR", QFile::encodeName(downloads.path()));
    // Declared after the downloads folder, so the services are destroyed before the folder is
    // removed.
    std::map<QString, UpdateBackend> updateBackends;
    // These four names are the ones the Update rows use as their section. A row with any other
    // name would make the lookup below insert an empty entry, and its scene would get no update
    // service.
    for (const char *face : {"optional", "mandatory", "downloading", "failed"})
        updateBackends[QString::fromLatin1(face)] = updateBackend(QString::fromLatin1(face));

    int failures = 0;
    // A copy of the table that the tour can be added to. Scene holds only pointers for its texts,
    // so copying is cheap, and the texts stay valid because they are literals or the static names
    // of the tour.
    std::vector<Scene> all(std::begin(scenes), std::end(scenes));
    const std::vector<Scene> tour = tourScenes();
    all.insert(all.end(), tour.begin(), tour.end());
    for (const Scene &scene : all) {
        // A case-sensitive match anywhere in the name, not a pattern: "dark-800x600" picks the
        // dark scenes of that size. A filter that matches no name renders nothing, and the result
        // is still 0.
        if (!filter.isEmpty() && !QLatin1String(scene.file).contains(filter))
            continue;
        const bool update = scene.backend == Backend::Update;
        // operator[] on the map would add a null pointer for a backend without a server, and
        // dereferencing it would crash. A new Backend value therefore needs its server set up
        // above before a scene may use it.
        CrmApi &sceneApi = scene.backend == Backend::Auth || update ? api : *workspaceApis[scene.backend];
        UpdateService *updates =
            update ? updateBackends[QString::fromUtf8(scene.section)].service.get() : nullptr;
        // A failed scene is counted and the loop goes on, so one run reports all the scenes that
        // don't work.
        if (!render(engine, sceneApi, updates, scene, out))
            ++failures;
    }
    return failures == 0 ? 0 : 1;
}
