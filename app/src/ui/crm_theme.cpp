/*
 * Builds the light and dark colour tables and moves the colours on screen from one to the other.
 * Setting isDark starts an animation whose values pass through applyDarkness, which blends the two
 * tables, stores the result and announces it; without a duration the same function is called once
 * with the end value. Status badges and CrmContextColors are blended when they are read, from the
 * same darkness, so they fade in step with the scheme.
 */
#include "crm_theme.h"

#include "domain/order_status.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QVariantAnimation>

namespace {

// QColor::fromRgb ignores the alpha byte, so plain 0xRRGGBB values work here and the opacity comes
// from the second argument alone.
QColor rgb(QRgb value, qreal opacity = 1.0)
{
    QColor color = QColor::fromRgb(value);
    color.setAlphaF(opacity);
    return color;
}

QColor blend(const QColor &from, const QColor &to, qreal t)
{
    // At or past an end the given colour itself comes back, so a finished switch shows the exact
    // table value and a t outside 0..1 cannot push a channel out of range.
    if (t <= 0)
        return from;
    if (t >= 1)
        return to;
    // Linear per channel: from 0.2 to 0.6 at t = 0.25 gives 0.3. Alpha is mixed the same way, so
    // translucent roles fade between their opacities too.
    const auto mix = [t](float a, float b) {
        return a + (b - a) * t;
    };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()),
                            mix(from.blueF(), to.blueF()), mix(from.alphaF(), to.alphaF()));
}

CrmColorScheme blend(const CrmColorScheme &from, const CrmColorScheme &to, qreal t)
{
    // The copy settles what cannot be mixed: the dark flag flips at the halfway point. A colour
    // role left out of the list below would jump there as well instead of fading.
    CrmColorScheme out = t < 0.5 ? from : to;
    for (auto member : {&CrmColorScheme::primary,
                        &CrmColorScheme::onPrimary,
                        &CrmColorScheme::secondary,
                        &CrmColorScheme::onSecondary,
                        &CrmColorScheme::error,
                        &CrmColorScheme::onError,
                        &CrmColorScheme::surface,
                        &CrmColorScheme::onSurface,
                        &CrmColorScheme::onSurfaceVariant,
                        &CrmColorScheme::primaryContainer,
                        &CrmColorScheme::onPrimaryContainer,
                        &CrmColorScheme::secondaryContainer,
                        &CrmColorScheme::onSecondaryContainer,
                        &CrmColorScheme::errorContainer,
                        &CrmColorScheme::onErrorContainer,
                        &CrmColorScheme::outline,
                        &CrmColorScheme::outlineVariant,
                        &CrmColorScheme::shadow,
                        &CrmColorScheme::scrim,
                        &CrmColorScheme::inverseSurface,
                        &CrmColorScheme::onInverseSurface,
                        &CrmColorScheme::inversePrimary,
                        &CrmColorScheme::surfaceTint,
                        &CrmColorScheme::background,
                        &CrmColorScheme::chipBackground,
                        &CrmColorScheme::dialogShadow})
        out.*member = blend(from.*member, to.*member, t);
    return out;
}

const QString materialIconsFamily = QStringLiteral("Material Icons");

} // namespace

// Starts fully light, in agreement with the initial isDark and darkness, so no signal is needed.
// The animation is a child object and goes away with the theme.
CrmTheme::CrmTheme(QObject *parent)
    : QObject(parent)
    , m_colors(light().colors)
    , m_shapes(light().shapes)
    , m_transition(new QVariantAnimation(this))
{
    registerFonts();
    connect(m_transition, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { applyDarkness(value.toReal()); });
}

CrmThemeData CrmTheme::light()
{
    return theme(Brightness::Light);
}

CrmThemeData CrmTheme::dark()
{
    return theme(Brightness::Dark);
}

// Builds a fresh table on every call, and applyDarkness asks for both at each step, so keep this
// cheap and free of side effects.
CrmThemeData CrmTheme::theme(Brightness brightness)
{
    const bool dark = brightness == Brightness::Dark;
    const QColor white = Qt::white;
    const QColor black = Qt::black;
    // The shapes stay at their defaults, which is what makes them equal in both themes.
    CrmThemeData data;
    CrmColorScheme &c = data.colors;
    c.dark = dark;
    c.primary = dark ? rgb(0xDD82C0) : rgb(0x7A1B5E);
    c.onPrimary = white;
    c.secondary = rgb(0x378FBA);
    c.onSecondary = white;
    c.error = dark ? rgb(0xFF776D) : rgb(0xD92D20);
    c.onError = white;
    c.surface = dark ? rgb(0x1B1821) : white;
    c.onSurface = dark ? rgb(0xF6F0F7) : rgb(0x1A1525);
    c.onSurfaceVariant = dark ? rgb(0xBDB3C4) : rgb(0x5C5470);
    // Translucent, so the tint takes on whatever surface lies under it.
    c.primaryContainer = dark ? rgb(0xDD82C0, 0.13) : rgb(0x9B2D7A, 0.09);
    c.onPrimaryContainer = dark ? rgb(0xF6F0F7) : rgb(0x7A1B5E);
    c.secondaryContainer = dark ? rgb(0x25212D) : rgb(0xF6F6F7);
    c.onSecondaryContainer = dark ? rgb(0xF6F0F7) : rgb(0x1A1525);
    c.errorContainer = dark ? rgb(0xFF776D, 0.12) : rgb(0xFEF3F2);
    c.onErrorContainer = dark ? rgb(0xFFA39C) : rgb(0xD92D20);
    // Borders and dividers are a faint tint of the text colour rather than a grey.
    c.outline = dark ? rgb(0xF4E8F8, 0.09) : rgb(0x3D2E4C, 0.10);
    // A copy of the value just set, so it has to come after outline.
    c.outlineVariant = c.outline;
    c.shadow = black;
    c.scrim = black;
    // The inverse pair swaps this theme's own surface and text colours, while inversePrimary is
    // the primary of the other theme.
    c.inverseSurface = dark ? rgb(0xF6F0F7) : rgb(0x1A1525);
    c.onInverseSurface = dark ? rgb(0x1B1821) : white;
    c.inversePrimary = dark ? rgb(0x7A1B5E) : rgb(0xDD82C0);
    c.surfaceTint = Qt::transparent;
    c.background = dark ? rgb(0x100E15) : white;
    c.chipBackground = dark ? rgb(0x25212D) : rgb(0xF6F6F7);
    c.dialogShadow = rgb(0x000000, dark ? 0.5 : 0.18);
    return data;
}

void CrmTheme::registerFonts()
{
    // The initialiser of a function-local static runs once per process, so creating further themes
    // does not add the fonts again. A font that fails to load costs a warning, the others are
    // still tried, and the failed one is not retried.
    static const bool registered = [] {
        for (const char *file : {"Roboto-Regular.ttf", "Roboto-Medium.ttf", "Roboto-Bold.ttf",
                                 "Roboto-Black.ttf", "MaterialIcons-Regular.ttf"}) {
            const QString path = QStringLiteral(":/Velmora/assets/fonts/") + QLatin1String(file);
            if (QFontDatabase::addApplicationFont(path) < 0)
                qWarning("CrmTheme: cannot load the bundled font %s", file);
        }
        return true;
    }();
    Q_UNUSED(registered)
}

QString CrmTheme::iconFontFamily()
{
    return materialIconsFamily;
}

void CrmTheme::setIsDark(bool dark)
{
    if (dark == m_isDark)
        return;
    m_isDark = dark;
    // Sent before any colour has moved: a listener that reads the colours here still gets the old
    // ones.
    emit isDarkChanged();
    m_transition->stop();
    const qreal target = dark ? 1.0 : 0.0;
    // Zero or a negative duration means an immediate switch.
    if (m_transitionDuration <= 0) {
        applyDarkness(target);
        return;
    }
    // A switch in the middle of a switch turns back from where the colours are. Taken before the
    // animation is touched: setting its values moves the darkness through valueChanged.
    const qreal from = m_darkness;
    // The time shrinks with the way left, so the speed stays the same: with 200 ms, going from 0.4
    // to 1 takes 120 ms and turning back from 0.4 to 0 takes 80 ms. The minimum of 1 keeps the
    // duration above zero when there is hardly any way to go.
    const int duration = qMax(1, qRound(m_transitionDuration * qAbs(target - from)));
    m_transition->setStartValue(from);
    m_transition->setEndValue(target);
    m_transition->setDuration(duration);
    m_transition->start();
}

void CrmTheme::setTransitionDuration(int milliseconds)
{
    if (milliseconds == m_transitionDuration)
        return;
    // Counts from the next switch; an animation already running keeps the duration it was given.
    m_transitionDuration = milliseconds;
    emit transitionDurationChanged();
}

void CrmTheme::applyDarkness(qreal darkness)
{
    // Setting up the animation can report the value already shown; stopping here spares the views
    // a needless round of updates.
    if (darkness == m_darkness)
        return;
    // Stored before the signal, because the status maps and the context colours compute from it
    // when their bindings are read again.
    m_darkness = darkness;
    m_colors = blend(light().colors, dark().colors, darkness);
    emit colorsChanged();
}

QString CrmTheme::statusTone(const QString &status)
{
    const OrderStatus *known = findOrderStatus(status);
    // The fallback goes by position, so the last entry of orderStatuses has to remain the one that
    // stands in for unknown codes.
    return (known ? *known : orderStatuses.back()).code.toString();
}

std::pair<QColor, QColor> CrmTheme::statusColors(QStringView status, qreal darkness)
{
    // "cancelled" stands for every unknown status.
    const OrderStatus *known = findOrderStatus(status);
    // The same fallback as statusTone, so the code and the colours of an unknown status agree.
    const OrderStatus &chosen = known ? *known : orderStatuses.back();
    return {blend(QColor::fromRgb(chosen.lightBackground), QColor::fromRgb(chosen.darkBackground), darkness),
            blend(QColor::fromRgb(chosen.lightText), QColor::fromRgb(chosen.darkText), darkness)};
}

// Built anew on each read, at the darkness of that moment; colorsChanged makes bound views read it
// again.
QVariantMap CrmTheme::statusBackgrounds() const
{
    QVariantMap backgrounds;
    for (const OrderStatus &status : orderStatuses)
        backgrounds.insert(status.code.toString(), statusColors(status.code, m_darkness).first);
    return backgrounds;
}

QVariantMap CrmTheme::statusTexts() const
{
    QVariantMap texts;
    for (const OrderStatus &status : orderStatuses)
        texts.insert(status.code.toString(), statusColors(status.code, m_darkness).second);
    return texts;
}

CrmContextColors::CrmContextColors(CrmTheme *theme, QObject *parent)
    : QObject(parent)
    , m_theme(theme)
{
    // Both signals are needed: isDark flips at the start of a switch, the colours follow step by
    // step.
    connect(theme, &CrmTheme::colorsChanged, this, &CrmContextColors::changed);
    connect(theme, &CrmTheme::isDarkChanged, this, &CrmContextColors::changed);
}

// The QML engine calls this to make the singleton, since the constructor needs a theme. Taking the
// theme from the same engine ties these colours to the one the views are bound to.
CrmContextColors *CrmContextColors::create(QQmlEngine *qmlEngine, QJSEngine *jsEngine)
{
    Q_UNUSED(jsEngine)
    auto *theme = qmlEngine->singletonInstance<CrmTheme *>(qmlTypeId("Velmora", 1, 0, "CrmTheme"));
    Q_ASSERT(theme);
    return new CrmContextColors(theme);
}

QColor CrmContextColors::softSurface(bool dark)
{
    // The same pair as chipBackground in CrmTheme::theme but written out separately, so a change
    // to one does not reach the other.
    return dark ? QColor(0x25, 0x21, 0x2D) : QColor(0xF6, 0xF6, 0xF7);
}

QColor CrmContextColors::muted(bool dark)
{
    return dark ? QColor(0x8D, 0x84, 0x95) : QColor(0x8A, 0x83, 0x9A);
}

bool CrmContextColors::isDark() const
{
    return m_theme->isDark();
}

QColor CrmContextColors::crmSoftSurface() const
{
    // Blended from the two end colours rather than chosen by isDark, which would make it jump
    // while the rest fades.
    return blend(softSurface(false), softSurface(true), m_theme->darkness());
}

QColor CrmContextColors::crmMuted() const
{
    return blend(muted(false), muted(true), m_theme->darkness());
}
