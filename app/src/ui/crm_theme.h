/*
 * Declares the look of the app as plain value structs and two QML singletons that publish them.
 * CrmColorScheme holds what differs between light and dark, while CrmPalette and CrmShapes hold
 * what does not, which is why their properties are CONSTANT and the scheme's notify. CrmTheme
 * keeps the scheme on screen together with a darkness from 0 to 1, and one colorsChanged signal
 * covers everything computed from them. CrmContextColors keeps no colours of its own: it reads the
 * theme's darkness and passes the theme's signals on as its own.
 */
#pragma once

#include <QColor>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QStringView>
#include <QVariantMap>

#include <utility>

// Declared here because only a pointer is held; the animation header is needed just where the
// theme is implemented.
class QVariantAnimation;

// Every colour role of one theme. Values carry their own opacity where a role is translucent.
struct CrmColorScheme {
    // During a switch this flips halfway through the fade, whereas CrmTheme::isDark flips at its
    // start.
    bool dark = false;
    // The roles are invalid colours until CrmTheme::theme fills them. A new role needs a value
    // there, an entry in the list that blend walks, and a property with its getter in CrmTheme.
    QColor primary;
    // A role named on-something is the colour for text and icons drawn over that something, so the
    // two should be changed together to keep them readable.
    QColor onPrimary;
    QColor secondary;
    QColor onSecondary;
    // Lighter in the dark theme, unlike CrmPalette::danger, which keeps the light theme's value in
    // both.
    QColor error;
    QColor onError;
    // White in the light theme, where it equals background; in the dark theme it is a little
    // lighter than background, so a panel stands out from the page.
    QColor surface;
    QColor onSurface;
    // A softer text colour than onSurface, in both themes.
    QColor onSurfaceVariant;
    // Translucent in both themes, at 0.09 in the light and 0.13 in the dark, so the result depends
    // on what is drawn beneath.
    QColor primaryContainer;
    QColor onPrimaryContainer;
    QColor secondaryContainer;
    QColor onSecondaryContainer;
    // Opaque in the light theme but a 0.12 tint in the dark one, so a fade changes its opacity as
    // well as its hue.
    QColor errorContainer;
    QColor onErrorContainer;
    // About one tenth opaque in both themes; drawn over another line of the same colour it comes
    // out stronger.
    QColor outline;
    // Holds the same value as outline in both themes.
    QColor outlineVariant;
    // Opaque black in both themes, as is scrim: neither carries an opacity of its own, unlike
    // dialogShadow.
    QColor shadow;
    QColor scrim;
    // For something that should stand out against the page: this theme's text colour used as a
    // fill, with onInverseSurface, its surface colour, on top.
    QColor inverseSurface;
    QColor onInverseSurface;
    QColor inversePrimary;
    // Fully transparent in both themes, so it adds no tint.
    QColor surfaceTint;
    QColor background;
    // Chips are the one component with a fill outside the roles above.
    QColor chipBackground;
    // The shadow under dialogs and menus: deeper in the dark theme.
    QColor dialogShadow;

    // Compares the dark flag as well, so two schemes with equal colours but different flags are
    // not equal.
    bool operator==(const CrmColorScheme &) const = default;
};

// Colours that mean the same in both themes: the signals of figures and badges, and the brand's
// always-dark surfaces (the sign-in hero and the sidebar).
struct CrmPalette {
    // The light theme's error colour, kept unchanged in the dark theme.
    QColor danger = QColor(0xD9, 0x2D, 0x20);  // overdue, debts
    QColor success = QColor(0x07, 0x94, 0x55); // paid, ready
    QColor warning = QColor(0xDC, 0x68, 0x03); // unpaid
    // The same value as the secondary role, which is also the same in both themes.
    QColor info = QColor(0x37, 0x8F, 0xBA);    // counts
    // The light theme's primary, kept here for surfaces that do not follow the theme.
    QColor brand = QColor(0x7A, 0x1B, 0x5E);
    QColor brandBright = QColor(0x9B, 0x2D, 0x7A);
    QColor brandMarkLight = QColor(0xA5, 0x33, 0x82);
    QColor brandMarkDeep = QColor(0x65, 0x15, 0x4F);
    QColor brandTint = QColor(0xF1, 0xD6, 0xE9);
    QColor brandTintDeep = QColor(0xE6, 0xB9, 0xD7);
    // The hero goes from near black at the top to a dark plum at the bottom, in the light theme
    // too, so text on it takes the hero colours below and not onSurface.
    QColor heroTop = QColor(0x0C, 0x0A, 0x10);
    QColor heroMiddle = QColor(0x1C, 0x0F, 0x1D);
    QColor heroBottom = QColor(0x3A, 0x14, 0x34);
    QColor heroAccent = QColor(0xF0, 0xA6, 0xD6);
    QColor heroHighlight = QColor(0xE8, 0xB8, 0x60);
    // The three text colours get dimmer from here down: main, secondary, muted.
    QColor heroText = QColor(0xE4, 0xDC, 0xE8);
    QColor heroSecondaryText = QColor(0xC9, 0xC0, 0xCF);
    QColor heroMutedText = QColor(0x94, 0x8A, 0x9C);
    // The sidebar is darkest in its lower two colours, which are nearly alike.
    QColor sidebarTop = QColor(0x17, 0x13, 0x1B);
    QColor sidebarMiddle = QColor(0x0A, 0x0A, 0x0F);
    QColor sidebarBottom = QColor(0x0D, 0x09, 0x10);
};

// Shapes, sizes and the font: the same in both themes by construction.
struct CrmShapes {
    // Has to match the family name inside the bundled Roboto files, since Qt finds a registered
    // font by that name and not by its file name.
    QString fontFamily = QStringLiteral("Roboto");
    // Lengths, radii and text sizes are plain integers in pixels; nothing here scales them.
    int cardRadius = 10;
    int cardBorderWidth = 1;
    int fieldRadius = 9;
    int fieldPaddingHorizontal = 12;
    int fieldPaddingVertical = 13;
    int fieldLabelSize = 13;
    int buttonRadius = 7;
    // Weights follow the usual 100 to 900 scale, where 400 is regular and 700 is bold.
    int filledButtonWeight = 700;
    // The bundled Roboto comes in regular, medium, bold and black, so 600 has no file of its own
    // and the font matching settles on a face for it.
    int outlinedButtonWeight = 600;
    int chipRadius = 7;
    int chipLabelSize = 12;
    int chipLabelWeight = 600;
    // The type scale, in pixels: every text of the views takes one of these.
    int textTiny = 10;
    int textSmall = 11;
    int textCaption = 12;
    int textBody = 13;
    int textBodyLarge = 14;
    int textSubtitle = 15;
    int textTitle = 16;
    int textHeadline = 22;
    int textDisplay = 28;
    // From here the order is no longer by size: 17, 18 and 20 lie between the title (16) and the
    // headline (22), and 24 lies between the headline and the display size (28).
    int textLead = 17;
    int textTitleLarge = 18;
    int textHeadlineSmall = 20;
    int textFigure = 24;
    // The spacing scale, in pixels: every gap, margin and padding of the views is one of these or 0.
    // The names say the size, so a layout reads as it measures.
    int spacing2 = 2;
    // The scale runs from 2 to 28 in steps of 2. Because the name states the size, add a new step
    // rather than give an existing one another value.
    int spacing4 = 4;
    int spacing6 = 6;
    int spacing8 = 8;
    int spacing10 = 10;
    int spacing12 = 12;
    int spacing14 = 14;
    int spacing16 = 16;
    int spacing18 = 18;
    int spacing20 = 20;
    int spacing22 = 22;
    int spacing24 = 24;
    int spacing26 = 26;
    int spacing28 = 28;
    // The width of a border or divider, also the gap that lets one show between two fills.
    int hairline = 1;
    // How far a focus ring stands outside its control.
    int focusRingOffset = 3;
    // Corner radii beside the card, field, button and chip ones above.
    int barRadius = 2;
    // The radii grow from here on, from 4 for small parts to 16 for dialogs.
    int smallRadius = 4;
    int badgeRadius = 6;
    int controlRadius = 8;
    // Equal to fieldRadius in value but a separate setting, so list items and fields can change
    // independently.
    int itemRadius = 9;
    int tileRadius = 14;
    int dialogRadius = 16;

    // The shapes of light() and dark() compare equal, because neither theme sets any of them.
    bool operator==(const CrmShapes &) const = default;
};

// What one brightness produces. The palette is not part of it: CrmTheme holds a single copy, since
// it does not depend on the brightness.
struct CrmThemeData {
    CrmColorScheme colors;
    CrmShapes shapes;
};

// The app's two themes and the one that is showing. The root sets isDark; the colours then move
// to the other theme over transitionDuration, so every view bound to them fades along.
// Registering the bundled fonts is part of creating the theme, so any view that draws with it
// has Roboto and the icon font available.
class CrmTheme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool isDark READ isDark WRITE setIsDark NOTIFY isDarkChanged)
    Q_PROPERTY(qreal darkness READ darkness NOTIFY colorsChanged)
    Q_PROPERTY(int transitionDuration READ transitionDuration WRITE setTransitionDuration NOTIFY
                   transitionDurationChanged)

    Q_PROPERTY(QColor primary READ primary NOTIFY colorsChanged)
    Q_PROPERTY(QColor onPrimary READ onPrimary NOTIFY colorsChanged)
    Q_PROPERTY(QColor secondary READ secondary NOTIFY colorsChanged)
    Q_PROPERTY(QColor onSecondary READ onSecondary NOTIFY colorsChanged)
    Q_PROPERTY(QColor error READ error NOTIFY colorsChanged)
    Q_PROPERTY(QColor onError READ onError NOTIFY colorsChanged)
    Q_PROPERTY(QColor surface READ surface NOTIFY colorsChanged)
    Q_PROPERTY(QColor onSurface READ onSurface NOTIFY colorsChanged)
    Q_PROPERTY(QColor onSurfaceVariant READ onSurfaceVariant NOTIFY colorsChanged)
    Q_PROPERTY(QColor primaryContainer READ primaryContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor onPrimaryContainer READ onPrimaryContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor secondaryContainer READ secondaryContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor onSecondaryContainer READ onSecondaryContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor errorContainer READ errorContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor onErrorContainer READ onErrorContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor outline READ outline NOTIFY colorsChanged)
    Q_PROPERTY(QColor outlineVariant READ outlineVariant NOTIFY colorsChanged)
    Q_PROPERTY(QColor shadow READ shadow NOTIFY colorsChanged)
    Q_PROPERTY(QColor scrim READ scrim NOTIFY colorsChanged)
    Q_PROPERTY(QColor inverseSurface READ inverseSurface NOTIFY colorsChanged)
    Q_PROPERTY(QColor onInverseSurface READ onInverseSurface NOTIFY colorsChanged)
    Q_PROPERTY(QColor inversePrimary READ inversePrimary NOTIFY colorsChanged)
    Q_PROPERTY(QColor surfaceTint READ surfaceTint NOTIFY colorsChanged)
    Q_PROPERTY(QColor background READ background NOTIFY colorsChanged)
    Q_PROPERTY(QColor chipBackground READ chipBackground NOTIFY colorsChanged)
    Q_PROPERTY(QColor dialogShadow READ dialogShadow NOTIFY colorsChanged)

    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)
    Q_PROPERTY(QString iconFontFamily READ iconFontFamily CONSTANT)
    Q_PROPERTY(int cardRadius READ cardRadius CONSTANT)
    Q_PROPERTY(int cardBorderWidth READ cardBorderWidth CONSTANT)
    Q_PROPERTY(int fieldRadius READ fieldRadius CONSTANT)
    Q_PROPERTY(int fieldPaddingHorizontal READ fieldPaddingHorizontal CONSTANT)
    Q_PROPERTY(int fieldPaddingVertical READ fieldPaddingVertical CONSTANT)
    Q_PROPERTY(int fieldLabelSize READ fieldLabelSize CONSTANT)
    Q_PROPERTY(int buttonRadius READ buttonRadius CONSTANT)
    Q_PROPERTY(int filledButtonWeight READ filledButtonWeight CONSTANT)
    Q_PROPERTY(int outlinedButtonWeight READ outlinedButtonWeight CONSTANT)
    Q_PROPERTY(int chipRadius READ chipRadius CONSTANT)
    Q_PROPERTY(int chipLabelSize READ chipLabelSize CONSTANT)
    Q_PROPERTY(int chipLabelWeight READ chipLabelWeight CONSTANT)
    Q_PROPERTY(QColor danger READ danger CONSTANT)
    Q_PROPERTY(QColor success READ success CONSTANT)
    Q_PROPERTY(QColor warning READ warning CONSTANT)
    Q_PROPERTY(QColor info READ info CONSTANT)
    Q_PROPERTY(QColor brand READ brand CONSTANT)
    Q_PROPERTY(QColor brandBright READ brandBright CONSTANT)
    Q_PROPERTY(QColor brandMarkLight READ brandMarkLight CONSTANT)
    Q_PROPERTY(QColor brandMarkDeep READ brandMarkDeep CONSTANT)
    Q_PROPERTY(QColor brandTint READ brandTint CONSTANT)
    Q_PROPERTY(QColor brandTintDeep READ brandTintDeep CONSTANT)
    Q_PROPERTY(QColor heroTop READ heroTop CONSTANT)
    Q_PROPERTY(QColor heroMiddle READ heroMiddle CONSTANT)
    Q_PROPERTY(QColor heroBottom READ heroBottom CONSTANT)
    Q_PROPERTY(QColor heroAccent READ heroAccent CONSTANT)
    Q_PROPERTY(QColor heroHighlight READ heroHighlight CONSTANT)
    Q_PROPERTY(QColor heroText READ heroText CONSTANT)
    Q_PROPERTY(QColor heroSecondaryText READ heroSecondaryText CONSTANT)
    Q_PROPERTY(QColor heroMutedText READ heroMutedText CONSTANT)
    Q_PROPERTY(QColor sidebarTop READ sidebarTop CONSTANT)
    Q_PROPERTY(QColor sidebarMiddle READ sidebarMiddle CONSTANT)
    Q_PROPERTY(QColor sidebarBottom READ sidebarBottom CONSTANT)
    Q_PROPERTY(int textTiny READ textTiny CONSTANT)
    Q_PROPERTY(int textSmall READ textSmall CONSTANT)
    Q_PROPERTY(int textCaption READ textCaption CONSTANT)
    Q_PROPERTY(int textBody READ textBody CONSTANT)
    Q_PROPERTY(int textBodyLarge READ textBodyLarge CONSTANT)
    Q_PROPERTY(int textSubtitle READ textSubtitle CONSTANT)
    Q_PROPERTY(int textTitle READ textTitle CONSTANT)
    Q_PROPERTY(int textHeadline READ textHeadline CONSTANT)
    Q_PROPERTY(int textDisplay READ textDisplay CONSTANT)
    Q_PROPERTY(int textLead READ textLead CONSTANT)
    Q_PROPERTY(int textTitleLarge READ textTitleLarge CONSTANT)
    Q_PROPERTY(int textHeadlineSmall READ textHeadlineSmall CONSTANT)
    Q_PROPERTY(int textFigure READ textFigure CONSTANT)
    Q_PROPERTY(int spacing2 READ spacing2 CONSTANT)
    Q_PROPERTY(int spacing4 READ spacing4 CONSTANT)
    Q_PROPERTY(int spacing6 READ spacing6 CONSTANT)
    Q_PROPERTY(int spacing8 READ spacing8 CONSTANT)
    Q_PROPERTY(int spacing10 READ spacing10 CONSTANT)
    Q_PROPERTY(int spacing12 READ spacing12 CONSTANT)
    Q_PROPERTY(int spacing14 READ spacing14 CONSTANT)
    Q_PROPERTY(int spacing16 READ spacing16 CONSTANT)
    Q_PROPERTY(int spacing18 READ spacing18 CONSTANT)
    Q_PROPERTY(int spacing20 READ spacing20 CONSTANT)
    Q_PROPERTY(int spacing22 READ spacing22 CONSTANT)
    Q_PROPERTY(int spacing24 READ spacing24 CONSTANT)
    Q_PROPERTY(int spacing26 READ spacing26 CONSTANT)
    Q_PROPERTY(int spacing28 READ spacing28 CONSTANT)
    Q_PROPERTY(int hairline READ hairline CONSTANT)
    Q_PROPERTY(int focusRingOffset READ focusRingOffset CONSTANT)
    Q_PROPERTY(int barRadius READ barRadius CONSTANT)
    Q_PROPERTY(int smallRadius READ smallRadius CONSTANT)
    Q_PROPERTY(int badgeRadius READ badgeRadius CONSTANT)
    Q_PROPERTY(int controlRadius READ controlRadius CONSTANT)
    Q_PROPERTY(int itemRadius READ itemRadius CONSTANT)
    Q_PROPERTY(int tileRadius READ tileRadius CONSTANT)
    Q_PROPERTY(int dialogRadius READ dialogRadius CONSTANT)
    // The badge colours of an order status, keyed by the status codes the client knows; a view
    // looks a status up through statusTone, which stands a known colour in for any other code.
    Q_PROPERTY(QVariantMap statusBackgrounds READ statusBackgrounds NOTIFY colorsChanged)
    Q_PROPERTY(QVariantMap statusTexts READ statusTexts NOTIFY colorsChanged)
    Q_PROPERTY(QColor paid READ paid CONSTANT)
    Q_PROPERTY(QColor unpaid READ unpaid CONSTANT)

public:
    // Callable without arguments, which lets the QML engine create the singleton itself. It
    // registers fonts, so a QGuiApplication has to exist by then.
    explicit CrmTheme(QObject *parent = nullptr);

    // The finished light theme by value, whatever is on screen; it needs no CrmTheme object and
    // registers no fonts. The same goes for dark().
    static CrmThemeData light();
    static CrmThemeData dark();

    // Adds Roboto and the icon font from the app's resources once per process.
    static void registerFonts();

    // The theme being switched to, not what is visible: right after a switch to dark it is true
    // while the colours are still light.
    bool isDark() const { return m_isDark; }
    // Does nothing when the value is unchanged. Otherwise it announces isDark first and then moves
    // the colours, from wherever they are if a switch is still running.
    void setIsDark(bool dark);
    // 0 is light, 1 is dark, and anything between is a switch under way. It has no signal of its
    // own, since it moves exactly when the colours do.
    qreal darkness() const { return m_darkness; }
    int transitionDuration() const { return m_transitionDuration; }
    // The time in milliseconds for the full way from one theme to the other. At 0 or below,
    // setIsDark changes the colours before it returns.
    void setTransitionDuration(int milliseconds);

    // The colours on screen now: one theme, the other, or a blend while switching.
    const CrmColorScheme &colors() const { return m_colors; }

    // These getters read the blended scheme, so in the middle of a switch they return colours that
    // belong to neither theme. A view should bind to them rather than keep a copy.
    QColor primary() const { return m_colors.primary; }
    QColor onPrimary() const { return m_colors.onPrimary; }
    QColor secondary() const { return m_colors.secondary; }
    QColor onSecondary() const { return m_colors.onSecondary; }
    QColor error() const { return m_colors.error; }
    QColor onError() const { return m_colors.onError; }
    QColor surface() const { return m_colors.surface; }
    QColor onSurface() const { return m_colors.onSurface; }
    QColor onSurfaceVariant() const { return m_colors.onSurfaceVariant; }
    QColor primaryContainer() const { return m_colors.primaryContainer; }
    QColor onPrimaryContainer() const { return m_colors.onPrimaryContainer; }
    QColor secondaryContainer() const { return m_colors.secondaryContainer; }
    QColor onSecondaryContainer() const { return m_colors.onSecondaryContainer; }
    QColor errorContainer() const { return m_colors.errorContainer; }
    QColor onErrorContainer() const { return m_colors.onErrorContainer; }
    // A border drawn with this needs no opacity added, as the value is already faint.
    QColor outline() const { return m_colors.outline; }
    QColor outlineVariant() const { return m_colors.outlineVariant; }
    QColor shadow() const { return m_colors.shadow; }
    QColor scrim() const { return m_colors.scrim; }
    QColor inverseSurface() const { return m_colors.inverseSurface; }
    QColor onInverseSurface() const { return m_colors.onInverseSurface; }
    QColor inversePrimary() const { return m_colors.inversePrimary; }
    QColor surfaceTint() const { return m_colors.surfaceTint; }
    QColor background() const { return m_colors.background; }
    QColor chipBackground() const { return m_colors.chipBackground; }
    QColor dialogShadow() const { return m_colors.dialogShadow; }
    // From here to the sidebar colours the values come from the palette, whose properties are
    // CONSTANT: QML does not look at them again, so m_palette must not change once the theme
    // exists.
    QColor danger() const { return m_palette.danger; }
    QColor success() const { return m_palette.success; }
    QColor warning() const { return m_palette.warning; }
    QColor info() const { return m_palette.info; }
    QColor brand() const { return m_palette.brand; }
    QColor brandBright() const { return m_palette.brandBright; }
    QColor brandMarkLight() const { return m_palette.brandMarkLight; }
    QColor brandMarkDeep() const { return m_palette.brandMarkDeep; }
    QColor brandTint() const { return m_palette.brandTint; }
    QColor brandTintDeep() const { return m_palette.brandTintDeep; }
    QColor heroTop() const { return m_palette.heroTop; }
    QColor heroMiddle() const { return m_palette.heroMiddle; }
    QColor heroBottom() const { return m_palette.heroBottom; }
    QColor heroAccent() const { return m_palette.heroAccent; }
    QColor heroHighlight() const { return m_palette.heroHighlight; }
    QColor heroText() const { return m_palette.heroText; }
    QColor heroSecondaryText() const { return m_palette.heroSecondaryText; }
    QColor heroMutedText() const { return m_palette.heroMutedText; }
    QColor sidebarTop() const { return m_palette.sidebarTop; }
    QColor sidebarMiddle() const { return m_palette.sidebarMiddle; }
    QColor sidebarBottom() const { return m_palette.sidebarBottom; }
    // The text sizes, spacings and radii are CONSTANT too, and m_shapes is set once, in the
    // constructor. Making one of them adjustable at run time would need a notify signal on its
    // property.
    int textTiny() const { return m_shapes.textTiny; }
    int textSmall() const { return m_shapes.textSmall; }
    int textCaption() const { return m_shapes.textCaption; }
    int textBody() const { return m_shapes.textBody; }
    int textBodyLarge() const { return m_shapes.textBodyLarge; }
    int textSubtitle() const { return m_shapes.textSubtitle; }
    int textTitle() const { return m_shapes.textTitle; }
    int textHeadline() const { return m_shapes.textHeadline; }
    int textDisplay() const { return m_shapes.textDisplay; }
    int textLead() const { return m_shapes.textLead; }
    int textTitleLarge() const { return m_shapes.textTitleLarge; }
    int textHeadlineSmall() const { return m_shapes.textHeadlineSmall; }
    int textFigure() const { return m_shapes.textFigure; }
    // A new spacing step takes three edits: the field in CrmShapes, the property and this getter.
    int spacing2() const { return m_shapes.spacing2; }
    int spacing4() const { return m_shapes.spacing4; }
    int spacing6() const { return m_shapes.spacing6; }
    int spacing8() const { return m_shapes.spacing8; }
    int spacing10() const { return m_shapes.spacing10; }
    int spacing12() const { return m_shapes.spacing12; }
    int spacing14() const { return m_shapes.spacing14; }
    int spacing16() const { return m_shapes.spacing16; }
    int spacing18() const { return m_shapes.spacing18; }
    int spacing20() const { return m_shapes.spacing20; }
    int spacing22() const { return m_shapes.spacing22; }
    int spacing24() const { return m_shapes.spacing24; }
    int spacing26() const { return m_shapes.spacing26; }
    int spacing28() const { return m_shapes.spacing28; }
    // Kept apart from cardBorderWidth, though both are 1.
    int hairline() const { return m_shapes.hairline; }
    int focusRingOffset() const { return m_shapes.focusRingOffset; }
    int barRadius() const { return m_shapes.barRadius; }
    int smallRadius() const { return m_shapes.smallRadius; }
    int badgeRadius() const { return m_shapes.badgeRadius; }
    int controlRadius() const { return m_shapes.controlRadius; }
    int itemRadius() const { return m_shapes.itemRadius; }
    int tileRadius() const { return m_shapes.tileRadius; }
    int dialogRadius() const { return m_shapes.dialogRadius; }

    // The code whose colours a status badge shows: the status itself when the client knows it,
    // else "cancelled", the quietest of them.
    Q_INVOKABLE static QString statusTone(const QString &status);
    // (background, text) of a status badge, `darkness` of the way from the light theme to the dark.
    static std::pair<QColor, QColor> statusColors(QStringView status, qreal darkness);
    // Holds both ends of no fade, just the colours at the current darkness. It has the same keys
    // as statusTexts, so one code from statusTone finds the background and the text that belong
    // together.
    QVariantMap statusBackgrounds() const;
    QVariantMap statusTexts() const;
    // The payment badge: paid reads as success, unpaid as a warning, in both themes.
    QColor paid() const { return m_palette.success; }
    QColor unpaid() const { return m_palette.warning; }

    // For ordinary text; icons are drawn with iconFontFamily, since their glyphs are in a
    // different font.
    QString fontFamily() const { return m_shapes.fontFamily; }
    // Static and outside CrmShapes because the name is fixed by the icon font file.
    static QString iconFontFamily();
    int cardRadius() const { return m_shapes.cardRadius; }
    int cardBorderWidth() const { return m_shapes.cardBorderWidth; }
    int fieldRadius() const { return m_shapes.fieldRadius; }
    int fieldPaddingHorizontal() const { return m_shapes.fieldPaddingHorizontal; }
    int fieldPaddingVertical() const { return m_shapes.fieldPaddingVertical; }
    int fieldLabelSize() const { return m_shapes.fieldLabelSize; }
    int buttonRadius() const { return m_shapes.buttonRadius; }
    // Heavier than the outlined button's weight, 700 against 600, so the filled button reads as
    // the stronger of the two.
    int filledButtonWeight() const { return m_shapes.filledButtonWeight; }
    int outlinedButtonWeight() const { return m_shapes.outlinedButtonWeight; }
    int chipRadius() const { return m_shapes.chipRadius; }
    int chipLabelSize() const { return m_shapes.chipLabelSize; }
    int chipLabelWeight() const { return m_shapes.chipLabelWeight; }

signals:
    // Comes once per switch, ahead of the first colour change.
    void isDarkChanged();
    // Comes at each step of a switch at which the darkness moved, so a handler should be light. It
    // also covers darkness and the two status maps.
    void colorsChanged();
    void transitionDurationChanged();

private:
    // Private, as callers choose a theme by calling light() or dark().
    enum class Brightness { Light, Dark };
    static CrmThemeData theme(Brightness brightness);
    // The one place that changes the darkness and the colours after construction. Going round it
    // would let the two drift apart and leave the views without a signal.
    void applyDarkness(qreal darkness);

    // These defaults belong together: not dark, darkness 0, and the light scheme the constructor
    // loads. Starting dark would mean changing all three.
    bool m_isDark = false;
    // Lags behind m_isDark during a switch and meets it at 0 or 1 when the animation ends.
    qreal m_darkness = 0;
    // The time for the whole way from 0 to 1; a switch that starts partway takes a matching share
    // of it.
    int m_transitionDuration = 200;
    // Matches the blend of the two themes at m_darkness, kept so that the many getters need not
    // compute it on each read.
    CrmColorScheme m_colors;
    CrmShapes m_shapes;
    CrmPalette m_palette;
    // Owned through its Qt parent, this theme, so it is not deleted by hand. It is reused for each
    // switch, which lets a new switch stop the one before.
    QVariantAnimation *m_transition;
};

// Colours outside the toolkit's roles, read from the theme on screen.
class CrmContextColors : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool isDark READ isDark NOTIFY changed)
    Q_PROPERTY(QColor crmSoftSurface READ crmSoftSurface NOTIFY changed)
    Q_PROPERTY(QColor crmMuted READ crmMuted NOTIFY changed)

public:
    // The theme must not be null and must outlive this object: it is kept as a plain pointer and
    // read on each access.
    explicit CrmContextColors(CrmTheme *theme, QObject *parent = nullptr);
    // The factory the QML engine looks for by this name and signature, so neither can change, even
    // though jsEngine is not used.
    static CrmContextColors *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);

    // The end colour for one theme, without any fading; crmSoftSurface is the one that follows the
    // screen. It needs no object.
    static QColor softSurface(bool dark);
    // The two values are close, a mid grey-violet that has to be legible on both a white and a
    // near-black page.
    static QColor muted(bool dark);

    // Passes on the theme's flag, which flips at once while the two colours below fade.
    bool isDark() const;
    QColor crmSoftSurface() const;
    QColor crmMuted() const;

signals:
    // Shared by the three properties, so a switch sends it once for the flag and again for each
    // colour step. A handler should expect repeats in which its own value has not changed.
    void changed();

private:
    // Not owned.
    CrmTheme *m_theme;
};
