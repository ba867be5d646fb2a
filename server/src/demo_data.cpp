/*
 * Builds the demo snapshot by passing the caller's count, seed, staff and moment, turned to UTC,
 * to the sample generator.
 */
#include "demo_data.h"

namespace crmserver {

json::Object demoSnapshot(int orderCount, const QDateTime &now, std::uint32_t seed, const DemoStaff &staff)
{
    sample::Options options;
    options.orders = orderCount;
    options.seed = seed;
    options.now = now.toUTC();
    options.organizationName = demoOrganizationName;
    options.staff = staff;
    return sample::generateSnapshot(options);
}

} // namespace crmserver
