// The section "Онлайн-запись" in the registry.

#include "booking_handlers.h"
#include "booking_section.h"
#include "features/workspace/section.h"

namespace {

// Connects the page's handlers to the booking view: compose() passes them on as plain callbacks,
// so the view code needs no knowledge of the handler class.
class BookingSection final : public SectionWith<BookingHandlers> {
public:
    using SectionWith::SectionWith;

protected:
    SectionView compose(const SectionInputs &inputs) override
    {
        std::function<void(json::Object)> changeAppointment;
        // The wrapper is made only when there is a handler. Wrapping an empty one would yield a
        // non-empty function, and bookingSection() would then offer taps that cannot work.
        if (auto change = on(inputs, &BookingHandlers::startChangeAppointment))
            changeAppointment = [change](const json::Object &request) {
                change(request);
            };
        return booking::bookingSection(inputs.appointments, std::move(changeAppointment),
                                       on(inputs, &BookingHandlers::startEditBookingSettings),
                                       on(inputs, &BookingHandlers::startMarkAppointmentsRead));
    }
};

// Constructed during static initialisation, so no explicit call is needed. The QML paths are plain
// strings: moving a dialog file means changing its path here too.
const SectionRegistration registration({
    SectionId::Booking,
    booking::sectionTitle,
    QStringLiteral("calendar"),
    {},
    [](WorkspaceSession *page) { return std::make_unique<BookingSection>(page); },
    {{DialogKind::AppointmentStatus,
      QStringLiteral("src/features/workspace/booking/AppointmentStatusDialog.qml")},
     {DialogKind::BookingSettings,
      QStringLiteral("src/features/workspace/booking/BookingSettingsDialog.qml")}},
});

} // namespace
