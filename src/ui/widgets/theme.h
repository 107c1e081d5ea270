// The look of the program: Material 3 light colours from the seed 0xFF0059BA under their role
// names, the type scale, and the Iosevka face for callsigns, exchanges and the log.
#pragma once

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QString>

namespace voxpile::theme {

// Colour roles.
inline const QColor kPrimary{0x43, 0x5E, 0x91};
inline const QColor kOnPrimary{0xFF, 0xFF, 0xFF};
inline const QColor kPrimaryContainer{0xD7, 0xE2, 0xFF};
inline const QColor kOnPrimaryContainer{0x2A, 0x46, 0x78};
inline const QColor kSecondary{0x56, 0x5E, 0x71};
inline const QColor kOnSecondary{0xFF, 0xFF, 0xFF};
inline const QColor kSecondaryContainer{0xDA, 0xE2, 0xF9};
inline const QColor kOnSecondaryContainer{0x3F, 0x47, 0x59};
inline const QColor kError{0xBA, 0x1A, 0x1A};
inline const QColor kOnError{0xFF, 0xFF, 0xFF};
inline const QColor kSurface{0xF9, 0xF9, 0xFF};
inline const QColor kOnSurface{0x1A, 0x1B, 0x20};
inline const QColor kOnSurfaceVariant{0x44, 0x47, 0x4E};
inline const QColor kSurfaceContainerHighest{0xE2, 0xE2, 0xE9};
inline const QColor kSurfaceContainerHigh{0xE8, 0xE7, 0xEE};
inline const QColor kSurfaceContainer{0xED, 0xED, 0xF4};
inline const QColor kInverseSurface{0x2E, 0x30, 0x36};
inline const QColor kInverseOnSurface{0xF0, 0xF0, 0xF7};
inline const QColor kOutline{0x74, 0x77, 0x7F};
inline const QColor kOutlineVariant{0xC4, 0xC6, 0xD0};
inline const QColor kScrim{0x00, 0x00, 0x00};

// Distances shared by the screens, in device-independent pixels.
namespace metrics {
// The least room between a card laid over a screen (the session review) and the window's edges.
inline constexpr int kOverlayMargin = 24;
}  // namespace metrics

// Type scale, in device-independent pixels.
enum class TextStyle {
  HeadlineSmall,  // 24
  TitleLarge,     // 22
  TitleMedium,    // 16, medium weight
  TitleSmall,     // 14, medium weight
  BodyMedium,     // 14
  BodySmall,      // 12
  LabelLarge,     // 14, medium weight
};

// Sizes shared by the screens, in device-independent pixels. The style sheet knows each one by
// its name with an "@" (`kCornerSmall` is "@cornerSmall").
namespace metrics {

// Corner radii, smallest to largest.
inline constexpr int kCornerExtraSmall =
    4;                                    // panels of the training screen, settings cards, fields
inline constexpr int kCornerSmall = 8;    // boxes inside a page, key caps
inline constexpr int kCornerMedium = 12;  // cards, toasts, the keyboard reference button
inline constexpr int kCornerLarge = 16;   // the run button and the function keys
inline constexpr int kCornerExtraLarge = 28;  // the keyboard reference panel

// Spacing: paddings inside a surface and gaps between its parts.
inline constexpr int kSpacingExtraSmall = 4;
inline constexpr int kSpacingSmall = 8;
inline constexpr int kSpacingMedium = 12;
inline constexpr int kSpacingLarge = 16;
inline constexpr int kSpacingExtraLarge = 24;
// Around the content of a page of its own (crash report, start-up failure).
inline constexpr int kPageMargin = 32;

// Control heights: a small round button with a sign only (the toast's close button), the run
// button of the training screen.
inline constexpr int kIconButtonSize = 32;
inline constexpr int kRunButtonHeight = 74;
// The Call, RST and Exchange fields of the training screen, in Iosevka.
inline constexpr int kEntryFieldFontSize = 18;

}  // namespace metrics

// The interface font in `style`.
QFont font(TextStyle style);
// Iosevka at `pixelSize` (the interface font's monospace fallback until loadFonts() ran).
QFont monospaceFont(int pixelSize, QFont::Weight weight = QFont::Normal);
// The style-sheet snippet "font-size: ..px; font-weight: ..;" of `style`.
QString css(TextStyle style);
// "#RRGGBB" of a colour, or "rgba(r, g, b, a)" when it is translucent.
QString css(const QColor& color);

// One font file of assets/fonts/, read and ready to register.
struct FontFile {
  QString name;
  // TrueType/OpenType data; a WOFF file's unpacked form, or its own bytes when it could not be
  // unpacked (the font engine then unpacks it itself).
  QByteArray data;
};

// Reads the Iosevka files under assets/fonts/ of the asset store. A WOFF file is unpacked once and
// kept unpacked in `cacheDir` (when given), which later starts read instead. Touches no Qt state
// beyond files: run it on a worker.
QList<FontFile> readFonts(const QString& cacheDir = {});
// Registers read fonts (from any thread: the font database is thread-safe; before the first
// widget that uses them is built); returns the family name, or an empty text (and logs a
// warning) when none could be loaded. Safe to call more than once.
QString registerFonts(const QList<FontFile>& fonts);
// Reads and registers the fonts at once, without a cache.
QString loadFonts();
// The loaded Iosevka family, or empty before loadFonts() succeeded.
QString monospaceFamily();

// The palette of the colour roles.
QPalette palette();
// The style sheet that gives every widget kind its look from the colour roles and type scale.
// Labels take a text style from their "textStyle" property ("headlineSmall", "bodyMedium", ...)
// and a colour role from "colorRole" ("primary", "onSurfaceVariant"); single widgets are styled
// by their object names.
QString styleSheet();
// Sets palette, interface font and style sheet on the application.
void apply(QApplication& app);

}  // namespace voxpile::theme
