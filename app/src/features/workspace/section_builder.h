#pragma once

// Chooses and computes the section the page shows, from the page's workspace and side lists.

#include "json.h"
#include "section_overview.h"

#include <QString>

#include <functional>

class OrdersPageState;

// What the sections' actions and rows run. An empty handler leaves its button disabled or its
// rows without a tap; read-only workspaces get none at all.
struct SectionHandlers {
    std::function<void()> editOrganizationProfile;
    std::function<void()> addSpreadsheet;
    std::function<void(json::Value)> editSpreadsheet;
    // Payments and cashboxes.
    std::function<void()> addPayment;
    std::function<void()> addCashbox;
    // The booking and team sections add their handlers here when they arrive.
    // "Онлайн-запись".
    std::function<void(json::Object)> changeAppointment;
    std::function<void()> editBookingSettings;
    std::function<void()> markAppointmentsRead;
    // Stock ("Склад").
    std::function<void()> addStockItem;
    std::function<void(json::Value)> changeStockItem;

    // Team and branches.
    std::function<void()> inviteMember;
    std::function<void()> addLocation;
    std::function<void(json::Value)> editTeamMember;
    std::function<void(json::Value)> editLocation;
};

inline const QString sectionLoadFailedText = QStringLiteral("Не удалось загрузить раздел");

// The spinner while the first workspace loads; the error view when there is none; otherwise the
// section titled exactly `sectionTitle`, or the fallback section for any other title.
SectionContent buildSection(const OrdersPageState &page, bool isDark, const SectionHandlers &handlers,
                            const QString &sectionTitle);
