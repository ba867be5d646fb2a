#pragma once

// The words of the sample workspace: Russian names, devices and their usual faults, the parts
// that fix them, and the phrases a front desk writes.

#include <QString>

#include <span>

namespace sample {

using Words = std::span<const char16_t *const>;

Words maleNames();
Words femaleNames();
Words surnames();        // masculine forms; the feminine adds "а"
Words patronymicStems(); // add "ич" or "на"
Words conditions();
Words notes();
Words sources();
Words suppliers();
Words monthNames(); // in the nominative, for "Аренда помещения за март"
Words otherTechnicians();

struct Part {
    const char16_t *sku;
    const char16_t *name;
    const char16_t *kind; // "part", "product" or "consumable"
    const char16_t *category;
    int costRoubles;
    int priceRoubles;
};

// The stock catalogue; orders take their parts from it.
std::span<const Part> parts();

struct Repair {
    const char16_t *malfunction;
    int partIndex; // into parts(); -1 for labour only
    int labourRoubles;
};

struct DeviceKind {
    Words devices;
    Words capacities; // may hold "" where a capacity means nothing
    std::span<const Repair> repairs;
    Words completeness;
    int weight; // share of the orders
};

std::span<const DeviceKind> deviceKinds();

struct StatusShare {
    const char16_t *code;
    int weight;
};

// Every status with its share of the orders of a busy month, in the order of the status table.
std::span<const StatusShare> recentStatuses();

} // namespace sample
