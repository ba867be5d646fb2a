#pragma once

#include <QColor>
#include <QObject>
#include <QQmlEngine>
#include <QString>

class QVariantAnimation;

// Every colour role of one theme. Values carry their own opacity where a role is translucent.
struct CrmColorScheme {
    bool dark = false;
    QColor primary;
    QColor onPrimary;
    QColor secondary;
    QColor onSecondary;
    QColor error;
    QColor onError;
    QColor surface;
    QColor onSurface;
    QColor onSurfaceVariant;
    QColor primaryContainer;
    QColor onPrimaryContainer;
    QColor secondaryContainer;
    QColor onSecondaryContainer;
    QColor errorContainer;
    QColor onErrorContainer;
    QColor outline;
    QColor outlineVariant;
    QColor shadow;
    QColor scrim;
    QColor inverseSurface;
    QColor onInverseSurface;
    QColor inversePrimary;
    QColor surfaceTint;
    QColor background;
    // Chips are the one component with a fill outside the roles above.
    QColor chipBackground;

    bool operator==(const CrmColorScheme &) const = default;
};

// Shapes, sizes and the font: the same in both themes by construction.
struct CrmShapes {
    QString fontFamily = QStringLiteral("Roboto");
    int cardRadius = 10;
    int cardBorderWidth = 1;
    int fieldRadius = 9;
    int fieldPaddingHorizontal = 12;
    int fieldPaddingVertical = 13;
    int fieldLabelSize = 13;
    int buttonRadius = 7;
    int filledButtonWeight = 700;
    int outlinedButtonWeight = 600;
    int chipRadius = 7;
    int chipLabelSize = 12;
    int chipLabelWeight = 600;

    bool operator==(const CrmShapes &) const = default;
};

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

public:
    explicit CrmTheme(QObject *parent = nullptr);

    static CrmThemeData light();
    static CrmThemeData dark();

    // Adds Roboto and the icon font from the app's resources once per process.
    static void registerFonts();

    bool isDark() const { return m_isDark; }
    void setIsDark(bool dark);
    qreal darkness() const { return m_darkness; }
    int transitionDuration() const { return m_transitionDuration; }
    void setTransitionDuration(int milliseconds);

    // The colours on screen now: one theme, the other, or a blend while switching.
    const CrmColorScheme &colors() const { return m_colors; }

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

    QString fontFamily() const { return m_shapes.fontFamily; }
    static QString iconFontFamily();
    int cardRadius() const { return m_shapes.cardRadius; }
    int cardBorderWidth() const { return m_shapes.cardBorderWidth; }
    int fieldRadius() const { return m_shapes.fieldRadius; }
    int fieldPaddingHorizontal() const { return m_shapes.fieldPaddingHorizontal; }
    int fieldPaddingVertical() const { return m_shapes.fieldPaddingVertical; }
    int fieldLabelSize() const { return m_shapes.fieldLabelSize; }
    int buttonRadius() const { return m_shapes.buttonRadius; }
    int filledButtonWeight() const { return m_shapes.filledButtonWeight; }
    int outlinedButtonWeight() const { return m_shapes.outlinedButtonWeight; }
    int chipRadius() const { return m_shapes.chipRadius; }
    int chipLabelSize() const { return m_shapes.chipLabelSize; }
    int chipLabelWeight() const { return m_shapes.chipLabelWeight; }

signals:
    void isDarkChanged();
    void colorsChanged();
    void transitionDurationChanged();

private:
    enum class Brightness { Light, Dark };
    static CrmThemeData theme(Brightness brightness);
    void applyDarkness(qreal darkness);

    bool m_isDark = false;
    qreal m_darkness = 0;
    int m_transitionDuration = 200;
    CrmColorScheme m_colors;
    CrmShapes m_shapes;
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
    explicit CrmContextColors(CrmTheme *theme, QObject *parent = nullptr);
    static CrmContextColors *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);

    static QColor softSurface(bool dark);
    static QColor muted(bool dark);

    bool isDark() const;
    QColor crmSoftSurface() const;
    QColor crmMuted() const;

signals:
    void changed();

private:
    CrmTheme *m_theme;
};
