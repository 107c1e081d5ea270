/*
 * Turns the design tokens from theme.h (text styles, colours, metrics) into what Qt consumes:
 * fonts, a palette and one application-wide style sheet. Sheet text is written with "@name"
 * placeholders; styleSheet() joins the general rules with each screen's rules and resolves the
 * names in a single pass, and apply() installs the result on the application. Separately, the
 * monospace font goes through readFonts(), which touches files and an optional cache of unpacked
 * WOFF data, and then registerFonts(), which hands the bytes to Qt. The two halves meet in no
 * shared state except the registered family name, which monospaceFont() reads at each call, so a
 * font object made before registration keeps the fallback family.
 */
#include "ui/widgets/theme.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDateTime>
#include <QFontDatabase>
#include <QPalette>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QRegularExpression>
#include <algorithm>
#include <iterator>

#include "common/asset_store.h"
#include "common/atomic_file.h"
#include "logging/app_logger.h"
#include "ui/widgets/woff_font.h"

namespace voxpile::theme {
namespace {

// The one source of size and weight for both font() and css(), so text drawn with a QFont and text
// styled by the sheet come out alike. Sizes are in pixels, not points.
struct StyleSpec {
  int pixelSize;
  QFont::Weight weight;
};

// The switch has no default case, which lets a compiler warn when a new TextStyle has no entry
// here. The return after it covers values outside the enumeration and gives the same result as
// BodyMedium.
StyleSpec spec(TextStyle style) {
  switch (style) {
    case TextStyle::HeadlineSmall:
      return {24, QFont::Normal};
    case TextStyle::TitleLarge:
      return {22, QFont::Normal};
    case TextStyle::TitleMedium:
      return {16, QFont::Medium};
    case TextStyle::TitleSmall:
      return {14, QFont::Medium};
    case TextStyle::BodyMedium:
      return {14, QFont::Normal};
    case TextStyle::BodySmall:
      return {12, QFont::Normal};
    case TextStyle::LabelLarge:
      return {14, QFont::Medium};
  }
  return {14, QFont::Normal};
}

// Holds the registered monospace family for the whole process. Empty means either that nothing has
// been registered yet or that registration failed; callers cannot tell the two apart, and both
// lead to the fallback font and to another attempt at the next loadFonts().
QString& loadedFamily() {
  static QString family;
  return family;
}

}  // namespace

// Starts from the application's font, so the family and other attributes follow whatever is set
// there and only size and weight change. The font returned is a snapshot: a later
// QApplication::setFont() does not alter it.
QFont font(TextStyle style) {
  const StyleSpec s = spec(style);
  QFont f = QApplication::font();
  f.setPixelSize(s.pixelSize);
  f.setWeight(s.weight);
  return f;
}

// Usable before or without a successful registration: with no family known it asks for the generic
// "monospace", and the style hint steers Qt to a fixed-width substitute if the named family cannot
// be matched.
QFont monospaceFont(int pixelSize, QFont::Weight weight) {
  QFont f(monospaceFamily().isEmpty() ? QStringLiteral("monospace") : monospaceFamily());
  f.setStyleHint(QFont::Monospace);
  f.setPixelSize(pixelSize);
  f.setWeight(weight);
  return f;
}

// Gives complete declarations, each closed by a semicolon, because the sheets put further
// declarations straight after a text style, as in "@labelLarge color: ...". TitleMedium becomes
// "font-size: 16px; font-weight: 500;". The cast works because QFont's weights use the same 100 to
// 900 scale as the sheet. Dropping the last semicolon would break those rules.
QString css(TextStyle style) {
  const StyleSpec s = spec(style);
  return QStringLiteral("font-size: %1px; font-weight: %2;").arg(s.pixelSize).arg(int(s.weight));
}

// Opaque colours become "#RRGGBB", so pure red gives "#FF0000". That form would lose the alpha, so
// translucent ones use rgba() with all four parts on the 0 to 255 scale, which Qt style sheets
// accept for alpha as well.
QString css(const QColor& color) {
  if (color.alpha() == 255) return color.name(QColor::HexRgb).toUpper();
  return QStringLiteral("rgba(%1, %2, %3, %4)")
      .arg(color.red())
      .arg(color.green())
      .arg(color.blue())
      .arg(color.alpha());
}

QString monospaceFamily() { return loadedFamily(); }

namespace {

// The unpacked form of a WOFF file in the cache, named after the file's size and time so that a
// changed file is unpacked again.
QString cachedFontPath(const QString& cacheDir, const QFileInfo& source) {
  // The name itself is the staleness check: "mono.woff" with 81920 bytes and a modification time
  // of 1000 seconds maps to "mono-81920-1000.ttf", and a change in either number makes the lookup
  // miss. cacheFont() and readFont() must both build the path here or the cache would never be
  // hit.
  return QDir(cacheDir).filePath(QStringLiteral("%1-%2-%3.ttf")
                                     .arg(source.completeBaseName())
                                     .arg(source.size())
                                     .arg(source.lastModified().toSecsSinceEpoch()));
}

// Keeps the unpacked font for later starts, replacing earlier forms of the same file.
void cacheFont(const QString& cacheDir, const QFileInfo& source, const QByteArray& sfnt) {
  QDir dir(cacheDir);
  // Creates the cache directory itself, parents included, and succeeds if it already exists. On
  // failure the cache is skipped quietly, as the caller already holds the unpacked font in memory.
  if (!dir.mkpath(QStringLiteral("."))) return;
  const QString path = cachedFontPath(cacheDir, source);
  for (const QString& old : dir.entryList({source.completeBaseName() + QStringLiteral("-*.ttf")},
                                          QDir::Files)) {
    if (dir.filePath(old) != path) dir.remove(old);
  }
  // The write has to go through the atomic helper: another process may have this path mapped by
  // mapped(), and rewriting the file in place would change the bytes under it. A failed write is
  // only logged and costs a new unpacking at the next start.
  if (const std::optional<QString> error = writeFileAtomically(path, sfnt)) {
    log().warn(u"font cache not written", u"ui", {{QStringLiteral("error"), *error}});
  }
}

// The file's bytes mapped into memory, read-only, for the life of the process (a registered font
// is kept that long); empty when it cannot be mapped. Nothing is copied: the font engine reads
// the pages it needs. The cache is only ever replaced by renaming a new file over it, so the
// mapped file never changes under the mapping.
QByteArray mapped(const QString& path) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  struct stat status {};
  // Starting from MAP_FAILED lets a failed fstat, an empty file and a failed mmap all end in the
  // same check below. The size test is needed because mmap refuses a length of zero.
  void* memory = MAP_FAILED;
  if (::fstat(fd, &status) == 0 && status.st_size > 0) {
    memory = ::mmap(nullptr, size_t(status.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
  }
  ::close(fd);
  if (memory == MAP_FAILED) return {};
  // The mapping outlives the closed descriptor. fromRawData() neither copies nor takes ownership,
  // so the array and its copies point straight into the mapping, which must never be unmapped
  // while one of them is in use.
  return QByteArray::fromRawData(static_cast<const char*>(memory), qsizetype(status.st_size));
}

// An unreadable file and an empty one both give an empty array. The entry still travels on with
// its file name, and registerFonts() reports it from there.
QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Chooses the cheapest source of usable bytes. Anything but WOFF is read as it stands; a WOFF file
// is looked up in the cache first and unpacked only on a miss. The first start therefore returns
// bytes held in memory, and later ones a mapping of the cached file. An empty `cacheDir` turns off
// both the lookup and the store.
FontFile readFont(const QFileInfo& source, const QString& cacheDir) {
  const QString name = source.fileName();
  if (source.suffix().compare(u"woff", Qt::CaseInsensitive) != 0) {
    return {name, readAll(source.filePath())};
  }
  if (!cacheDir.isEmpty()) {
    const QByteArray cached = mapped(cachedFontPath(cacheDir, source));
    if (!cached.isEmpty()) return {name, cached};
  }
  const QByteArray woff = readAll(source.filePath());
  std::optional<QByteArray> sfnt = sfntFromWoff(woff);
  // Data that cannot be unpacked is passed on unchanged and never cached, leaving it to the font
  // database to accept or refuse it.
  if (!sfnt) return {name, woff};
  if (!cacheDir.isEmpty()) cacheFont(cacheDir, source, *sfnt);
  return {name, *std::move(sfnt)};
}

}  // namespace

// Only reads files and registers nothing, so the result can be handed to registerFonts() as a
// separate step. Sorting by name fixes the order of the list, which matters because
// registerFonts() keeps the family of the last font that loads.
QList<FontFile> readFonts(const QString& cacheDir) {
  const QDir fonts(AssetStore::path(QStringLiteral("assets/fonts")));
  const QFileInfoList files = fonts.entryInfoList(
      {QStringLiteral("*.woff"), QStringLiteral("*.ttf")}, QDir::Files, QDir::Name);
  QList<FontFile> read;
  for (const QFileInfo& file : files) read.append(readFont(file, cacheDir));
  // True only when no font file was found, since a file that could not be read still adds an
  // entry. registerFonts() stays silent for an empty list, so this case is logged once.
  if (read.isEmpty()) {
    log().warn(u"Iosevka is unavailable, using the system monospace font", u"ui",
               {{QStringLiteral("dir"), fonts.path()}});
  }
  return read;
}

// Registers at most one successful set per process: once a family is known, later calls return it
// and ignore their argument. A font that fails is logged and skipped without stopping the others.
// With three fonts where the second is damaged, the first and third are registered and the third's
// family is returned.
QString registerFonts(const QList<FontFile>& fonts) {
  if (!loadedFamily().isEmpty()) return loadedFamily();
  QString family;
  for (const FontFile& font : fonts) {
    // Empty data takes the same -1 that Qt returns for a font it refuses, so both cases fall into
    // the one warning below.
    const int id = font.data.isEmpty() ? -1 : QFontDatabase::addApplicationFontFromData(font.data);
    const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) {
      log().warn(u"font could not be loaded", u"ui", {{QStringLiteral("file"), font.name}});
      continue;
    }
    family = families.first();
  }
  if (family.isEmpty() && !fonts.isEmpty()) {
    log().warn(u"Iosevka is unavailable, using the system monospace font", u"ui");
  }
  loadedFamily() = family;
  return family;
}

QString loadFonts() {
  // The same test stands in registerFonts(), but here it also saves reading the font files again
  // on repeated calls.
  if (!loadedFamily().isEmpty()) return loadedFamily();
  return registerFonts(readFonts());
}

// Covers what is drawn from palette roles rather than from the sheet. setColor() without a group
// sets the role for all groups, so the disabled colours have to be set after these calls or they
// would be overwritten.
QPalette palette() {
  QPalette p;
  p.setColor(QPalette::Window, kSurface);
  p.setColor(QPalette::WindowText, kOnSurface);
  p.setColor(QPalette::Base, kSurface);
  p.setColor(QPalette::AlternateBase, kSurfaceContainer);
  p.setColor(QPalette::Text, kOnSurface);
  p.setColor(QPalette::PlaceholderText, kOnSurfaceVariant);
  p.setColor(QPalette::Button, kSurfaceContainerHigh);
  p.setColor(QPalette::ButtonText, kPrimary);
  p.setColor(QPalette::BrightText, kOnError);
  p.setColor(QPalette::Highlight, kPrimary);
  p.setColor(QPalette::HighlightedText, kOnPrimary);
  p.setColor(QPalette::ToolTipBase, kInverseSurface);
  p.setColor(QPalette::ToolTipText, kInverseOnSurface);
  p.setColor(QPalette::Link, kPrimary);
  p.setColor(QPalette::Light, kSurfaceContainerHighest);
  p.setColor(QPalette::Midlight, kSurfaceContainerHigh);
  p.setColor(QPalette::Mid, kOutlineVariant);
  p.setColor(QPalette::Dark, kOutline);
  p.setColor(QPalette::Shadow, kScrim);
  for (const QPalette::ColorRole role :
       {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    QColor disabled = kOnSurface;
    // Being translucent, disabled text blends with whatever surface it stands on. The 0.38 matches
    // `disabledContent` in styleSheet(); change both together, or palette-drawn and sheet-styled
    // disabled text will differ.
    disabled.setAlphaF(0.38f);
    p.setColor(QPalette::Disabled, role, disabled);
  }
  return p;
}

namespace {

QString px(int pixels) { return QStringLiteral("%1px").arg(pixels); }

// Every "@name" of `sheet` that `values` knows, replaced by its value; unknown names stay.
template <size_t N>
QString resolveNames(const QString& sheet, const std::pair<const char*, QString> (&values)[N]) {
  // The pattern is greedy and takes letters only, so "@primaryContainer" is matched whole and
  // never mistaken for "@primary", whatever the order of the table. A name containing a digit or
  // hyphen would be cut short there and not found. Being static, the expression is compiled once.
  static const QRegularExpression kName(QStringLiteral("@[A-Za-z]+"));
  QString resolved;
  // End of the part of `sheet` already copied. In "color: @primary;" the match runs from 7 to 15:
  // the first seven characters are copied, the value is appended, `done` becomes 15, and the ";"
  // follows with the next copy or the final one. Inserted values are not searched again, so a
  // value cannot itself contain a name.
  qsizetype done = 0;
  for (QRegularExpressionMatchIterator it = kName.globalMatch(sheet); it.hasNext();) {
    const QRegularExpressionMatch match = it.next();
    resolved += QStringView(sheet).mid(done, match.capturedStart() - done);
    const auto* value = std::find_if(std::begin(values), std::end(values), [&](const auto& v) {
      return match.capturedView() == QLatin1String(v.first);
    });
    resolved += value != std::end(values) ? value->second : match.captured();
    done = match.capturedEnd();
  }
  resolved += QStringView(sheet).mid(done);
  return resolved;
}

// The screens' own rules. Each names its widgets by object name, class or dynamic property under
// the screen's own frame, so that it outweighs the general rules above it.

// Training screen: the QSO log, the entry box and function keys, rate and run button, time and
// score, the keyboard reference.
QString trainingScreenRules() {
  // The rule order matters for the run button: `[running="true"]` and `:hover` weigh the same, so
  // the later running rule wins over the plain hover colour, and the running state needs hover and
  // pressed rules of its own. Qt evaluates property selectors when a widget is polished, so a
  // change of `running` shows only after the style is applied again. The entry box keeps its size
  // on focus: border 1 plus padding 12 equals 2 plus 11.
  return QStringLiteral(R"(
QFrame#qsoRecordTable { border: 1px solid @secondary; border-radius: @cornerExtraSmall; }
QFrame#qsoRecordTable QTableView { border: none; background: transparent; color: @onSurface; }
QFrame#qsoRecordTable QHeaderView { border: none; background: transparent; }
QFrame#qsoRecordTable QHeaderView::section { border: none; border-bottom: 1px solid
  @outlineVariant; background: transparent; color: @primary; padding: 0 4px 6px 4px; @bodyMedium }

QFrame#qsoInputArea { background: @primaryContainer; border-radius: @cornerExtraSmall; }
QFrame#qsoInputArea QLabel#fieldLabel { background: @primaryContainer; color: @onPrimaryContainer;
  padding: 0 4px; @bodySmall }
QFrame#qsoInputArea QLineEdit { background: transparent; color: @onSurface;
  border: 1px solid @outline; border-radius: @cornerExtraSmall; padding: 6px 12px;
  selection-background-color: @primary; selection-color: @onPrimary;
  font-size: @entryFieldFontSize; }
QFrame#qsoInputArea QLineEdit:focus { border: 2px solid @primary; padding: 5px 11px; }
QFrame#qsoInputArea QLineEdit:read-only { color: @onSurface; }

QPushButton#functionKey { background: @surfaceContainer; color: @primary; border: none;
  border-radius: @cornerLarge; padding: 2px 6px; @labelLarge }
QPushButton#functionKey:hover { background: @surfaceContainerHigh; }
QPushButton#functionKey:pressed { background: @surfaceContainerHighest; }
QToolButton#keyboardReference { background: @secondaryContainer; border: none;
  border-radius: @cornerMedium; }
QToolButton#keyboardReference:hover { background: @primaryContainer; }

QFrame#qsoRecordSpeed { background: @surfaceContainerHighest; border-radius: @cornerExtraSmall; }
QFrame#qsoRecordSpeed QLabel { color: @onSurface; background: transparent; }
QFrame#qsoRecordSpeed QLabel#rateTitle { @titleMedium }
QFrame#qsoRecordSpeed QLabel#rate { font-size: 24px; font-weight: 300; }

QPushButton#runButton { background: @primary; color: @onPrimary; border: none;
  border-radius: @cornerLarge; min-height: @runButtonHeight; max-height: @runButtonHeight;
  @headlineSmall }
QPushButton#runButton:hover { background: @runHover; }
QPushButton#runButton:pressed { background: @runPressed; }
QPushButton#runButton[running="true"] { background: @error; color: @onError; }
QPushButton#runButton[running="true"]:hover { background: @stopHover; }
QPushButton#runButton[running="true"]:pressed { background: @stopPressed; }

QLabel#voiceHeard { background: @surfaceContainerHigh; color: @onSurface; padding: 6px 12px;
  border: 1px solid @outlineVariant; border-radius: @cornerExtraSmall; @bodyMedium }
QLabel#timeArea { background: @inverseSurface; color: @inverseOnSurface; @titleLarge }
QFrame#scoreArea { background: @secondaryContainer; border-radius: @cornerExtraSmall; }
QFrame#scoreArea QLabel { color: @onSecondaryContainer; background: transparent; @titleSmall }

QWidget#keyTips QLabel#keyCap { @labelLarge color: @onSurface; border: 1px solid @outline;
  border-radius: @cornerSmall; padding: 2px 8px; min-width: 14px; }
)");
}

// Settings column and the controls it shares with the settings dialogs.
QString settingsRules() {
  // "voxpile--Dropdown" is how a style sheet writes voxpile::Dropdown. Its right padding is
  // repeated for focus because the general `QComboBox:focus` rule outweighs a bare class name and
  // would shrink it to 9px, letting text run under the chevron. The native arrow is reduced to
  // nothing, as the class draws its own. A field label's background must equal the surface chosen
  // by its `surface` property, or the border would show through behind the text.
  return QStringLiteral(R"(
QScrollArea#mainSettings, QWidget#mainSettingsColumn { background: @surface; }
QScrollArea#mainSettings QLineEdit, QScrollArea#mainSettings QComboBox { background: transparent; }
QFrame#settingItem { background: @surfaceContainerHighest; border: none;
  border-radius: @cornerExtraSmall; }
QWidget#optionsSetting QPushButton[variant="text"] { text-align: left; padding: 0 10px; }
QWidget#diagnosticsSetting QPushButton { padding: 0 8px; }
QWidget#diagnosticsSetting QPushButton:focus { padding: 0 7px; }

QLabel#outlinedFieldLabel { color: @onSurfaceVariant; padding: 0 4px; @bodySmall }
QLabel#outlinedFieldLabel[surface="surfaceContainerHigh"] { background: @surfaceContainerHigh; }
QLabel#outlinedFieldLabel[surface="surfaceContainerHighest"] {
  background: @surfaceContainerHighest; }
QLabel#outlinedFieldLabel[controlEnabled="false"] { color: @disabledContent; }
QLabel#outlinedFieldHelper { color: @onSurfaceVariant; @bodySmall }
voxpile--Dropdown { padding-right: 30px; }
voxpile--Dropdown:focus { padding-right: 30px; }
voxpile--Dropdown::drop-down { border: none; width: 30px; }
voxpile--Dropdown::down-arrow { image: none; width: 0; height: 0; }
QLabel#switchRowTitle { @bodyMedium }
QLabel#switchRowTitle:disabled { color: @disabledContent; }
voxpile--VolumeSlider QSlider::groove:horizontal:disabled { background: @disabledContainer; }
voxpile--VolumeSlider QSlider::sub-page:horizontal:disabled { background: @disabledContent; }
voxpile--VolumeSlider QSlider::handle:horizontal:disabled { background: @disabledContent; }
)");
}

// Settings dialogs (function keys, practice seed).
QString dialogRules() {
  // The dialog, the scroll area and its content share one colour, the same one that labels with
  // `surface="surfaceContainerHigh"` are painted in. Changing it here without changing the label
  // rule would leave visible patches in the field borders.
  return QStringLiteral(R"(
QDialog#settingsDialog { background: @surfaceContainerHigh; }
QDialog#settingsDialog QLineEdit { background: transparent; }
QDialog#settingsDialog QLabel#snackBar { background: @inverseSurface; color: @inverseOnSurface;
  border-radius: @cornerExtraSmall; padding: 12px 16px; @bodyMedium }
QScrollArea#seedScroll, QWidget#seedContent { background: @surfaceContainerHigh; }
)");
}

// Crash report page.
QString crashPageRules() {
  return QStringLiteral(R"(
QFrame#crashErrorBox { background: @surfaceContainerHighest; border-radius: @cornerSmall; }
)");
}

// Toasts and snack bars.
QString notificationRules() {
  // The close button's radius is half its height, which makes its ends round, and the zero padding
  // cancels the 24px sides of the general button rule. For the snack bar only the text is styled
  // here.
  return QStringLiteral(R"(
QFrame#toast QPushButton#toastClose { min-height: @iconButtonSize; padding: 0;
  border-radius: @iconButtonRadius; color: @onSurfaceVariant; }
QFrame#snackBar QLabel#snackBarText { color: @inverseOnSurface; @bodyMedium }
)");
}

}  // namespace

// Builds the sheet anew at each call: general rules, then the screens' rules, then the names
// replaced over the whole text. The general rules must come first, because between selectors of
// equal weight the later one wins.
QString styleSheet() {
  QColor disabledContainer = kOnSurface;
  disabledContainer.setAlphaF(0.12f);
  QColor disabledContent = kOnSurface;
  disabledContent.setAlphaF(0.38f);
  // Hover and pressed tints are translucent, so an outlined or text button shows the surface
  // beneath. A `background` rule replaces the fill instead of lying over it, which is why filled
  // buttons are given opaque shades in the sheet.
  QColor primaryHover = kPrimary;
  primaryHover.setAlphaF(0.08f);
  QColor primaryPressed = kPrimary;
  primaryPressed.setAlphaF(0.12f);

  // Borders that thicken on focus are paid for with padding so nothing moves: a plain button has 1
  // + 24 and then 2 + 23 pixels, an input 1 + 10 and then 2 + 9. Filled, tonal and text buttons
  // instead carry a transparent 2px border that only changes colour. The slider handle follows the
  // same idea: a -8px margin lets 20px stand centred on a 4px groove, and with focus 14 plus two
  // 3px borders is again 20. `combobox-popup: 0` asks for a plain list instead of a menu-like
  // popup.
  QString sheet = QStringLiteral(R"(
QWidget { color: @onSurface; font-size: 14px; }
QMainWindow, QDialog, QWidget#appFrame, QWidget#page { background: @surface; }
QToolTip { background: @inverseSurface; color: @inverseOnSurface; border: none; padding: 4px 8px;
  border-radius: 4px; font-size: 12px; }

QLabel { background: transparent; }
QLabel[textStyle="headlineSmall"] { @headlineSmall }
QLabel[textStyle="titleLarge"] { @titleLarge }
QLabel[textStyle="titleMedium"] { @titleMedium }
QLabel[textStyle="titleSmall"] { @titleSmall }
QLabel[textStyle="bodyMedium"] { @bodyMedium }
QLabel[textStyle="bodySmall"] { @bodySmall color: @onSurfaceVariant; }
QLabel[textStyle="labelLarge"] { @labelLarge }
QLabel[colorRole="primary"] { color: @primary; }
QLabel[colorRole="onSurfaceVariant"] { color: @onSurfaceVariant; }

QPushButton { @labelLarge min-height: 40px; padding: 0 24px; border-radius: 20px;
  background: transparent; color: @primary; border: 1px solid @outline; outline: none; }
QPushButton:hover { background: @primaryHover; }
QPushButton:pressed { background: @primaryPressed; }
QPushButton:focus { border: 2px solid @primary; padding: 0 23px; }
QPushButton:disabled { color: @disabledContent; border-color: @disabledContainer; }
QPushButton[variant="filled"] { background: @primary; color: @onPrimary;
  border: 2px solid transparent; padding: 0 22px; }
QPushButton[variant="filled"]:hover { background: #50699C; }
QPushButton[variant="filled"]:pressed { background: #5670A2; }
QPushButton[variant="filled"]:focus { border-color: @onPrimaryContainer; }
QPushButton[variant="filled"]:disabled { background: @disabledContainer; color: @disabledContent; }
QPushButton[variant="tonal"] { background: @secondaryContainer; color: @onSecondaryContainer;
  border: 2px solid transparent; padding: 0 22px; }
QPushButton[variant="tonal"]:focus { border-color: @primary; }
QPushButton[variant="text"] { border: 2px solid transparent; padding: 0 10px; }
QPushButton[variant="text"]:focus { border-color: @primary; }
QPushButton[variant="segment"]:checked { background: @secondaryContainer;
  color: @onSecondaryContainer; }

QLineEdit, QPlainTextEdit, QTextEdit, QSpinBox, QComboBox {
  background: @surface; color: @onSurface; border: 1px solid @outline; border-radius: 4px;
  padding: 6px 10px; selection-background-color: @primaryContainer;
  selection-color: @onPrimaryContainer; }
QComboBox { combobox-popup: 0; }
QComboBox QAbstractItemView::item { min-height: 32px; padding: 0 8px; }
QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QSpinBox:focus, QComboBox:focus {
  border: 2px solid @primary; padding: 5px 9px; }
QLineEdit:disabled, QComboBox:disabled { color: @disabledContent; border-color: @disabledContainer; }
QComboBox QAbstractItemView { background: @surfaceContainer; border: none; padding: 4px;
  selection-background-color: @secondaryContainer; selection-color: @onSecondaryContainer; }

QCheckBox, QRadioButton { background: transparent; spacing: 8px; }

QTableView, QListView, QTreeView { background: @surface; alternate-background-color:
  @surfaceContainer; border: none; gridline-color: @outlineVariant;
  selection-background-color: @secondaryContainer; selection-color: @onSecondaryContainer; }
QHeaderView::section { background: @surfaceContainerHigh; color: @onSurfaceVariant; border: none;
  border-bottom: 1px solid @outlineVariant; padding: 6px 8px; @titleSmall }

QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }
QScrollBar:horizontal { background: transparent; height: 10px; margin: 2px; }
QScrollBar::handle { background: @outlineVariant; border-radius: 3px; min-height: 24px;
  min-width: 24px; }
QScrollBar::handle:hover { background: @outline; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }
QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }

QSlider::groove:horizontal { height: 4px; background: @secondaryContainer; border-radius: 2px; }
QSlider::sub-page:horizontal { background: @primary; border-radius: 2px; }
QSlider::handle:horizontal { background: @primary; width: 20px; height: 20px; margin: -8px 0;
  border-radius: 10px; }
QSlider::handle:horizontal:focus { border: 3px solid @onPrimaryContainer; width: 14px; height: 14px; }

QMenu { background: @surfaceContainer; border: none; padding: 8px 0; }
QMenu::item { padding: 8px 16px; }
QMenu::item:selected { background: @secondaryContainer; color: @onSecondaryContainer; }

QFrame[card="true"] { background: @surfaceContainer; border: 1px solid @outlineVariant;
  border-radius: 12px; }
QFrame#divider { background: @outlineVariant; border: none; }

QLabel#reviewEndReason { padding-top: 4px; }
QLabel#statValue { font-size: 20px; font-weight: 600; }
QPushButton#mistakesToggle { padding: 0 6px; }
QScrollArea#mistakesList { background: @surfaceContainer; border: 1px solid @outlineVariant;
  border-radius: 8px; }
QScrollArea#mistakesList > QWidget > QWidget { background: transparent; }

QScrollArea#pastSessionsList, QWidget#pastSessionsBody { background: transparent; }
QLabel#pastSessionTitle { font-size: 16px; }
QPushButton#rowExport { min-height: 36px; padding: 0; border: none; border-radius: 18px; }
)");
  sheet += trainingScreenRules() + settingsRules() + dialogRules() + crashPageRules() +
           notificationRules();
  // The run button is solid, so its states are opaque shades of its own colour. lighter(112)
  // multiplies the HSV value by 1.12 and darker(112) divides it by 1.12: a value of 100 becomes
  // about 112 or 89.
  const QColor runHover = kPrimary.lighter(112);
  const QColor runPressed = kPrimary.darker(112);
  const QColor stopHover = kError.lighter(112);
  const QColor stopPressed = kError.darker(112);
  // Keys carry the "@" because the matched text includes it. A name used in a sheet but absent
  // here reaches Qt unreplaced, so a new placeholder needs its entry in this table. Colours and
  // pixel values stand for one value, while text styles expand to whole declarations and are
  // therefore written without a property name.
  const std::pair<const char*, QString> values[] = {
      {"@onPrimaryContainer", css(kOnPrimaryContainer)},
      {"@primaryContainer", css(kPrimaryContainer)},
      {"@primaryHover", css(primaryHover)},
      {"@primaryPressed", css(primaryPressed)},
      {"@onPrimary", css(kOnPrimary)},
      {"@primary", css(kPrimary)},
      {"@onSecondaryContainer", css(kOnSecondaryContainer)},
      {"@secondaryContainer", css(kSecondaryContainer)},
      {"@onSurfaceVariant", css(kOnSurfaceVariant)},
      {"@onSurface", css(kOnSurface)},
      {"@surfaceContainerHighest", css(kSurfaceContainerHighest)},
      {"@surfaceContainerHigh", css(kSurfaceContainerHigh)},
      {"@surfaceContainer", css(kSurfaceContainer)},
      {"@inverseOnSurface", css(kInverseOnSurface)},
      {"@inverseSurface", css(kInverseSurface)},
      {"@surface", css(kSurface)},
      {"@outlineVariant", css(kOutlineVariant)},
      {"@outline", css(kOutline)},
      {"@disabledContainer", css(disabledContainer)},
      {"@disabledContent", css(disabledContent)},
      {"@headlineSmall", css(TextStyle::HeadlineSmall)},
      {"@titleLarge", css(TextStyle::TitleLarge)},
      {"@titleMedium", css(TextStyle::TitleMedium)},
      {"@titleSmall", css(TextStyle::TitleSmall)},
      {"@bodyMedium", css(TextStyle::BodyMedium)},
      {"@bodySmall", css(TextStyle::BodySmall)},
      {"@labelLarge", css(TextStyle::LabelLarge)},
      // Used by the screens' rules.
      {"@secondary", css(kSecondary)},
      {"@onError", css(kOnError)},
      {"@error", css(kError)},
      {"@runHover", css(runHover)},
      {"@runPressed", css(runPressed)},
      {"@stopHover", css(stopHover)},
      {"@stopPressed", css(stopPressed)},
      {"@bodyMedium", css(TextStyle::BodyMedium)},
      {"@cornerExtraSmall", px(metrics::kCornerExtraSmall)},
      {"@cornerSmall", px(metrics::kCornerSmall)},
      {"@cornerMedium", px(metrics::kCornerMedium)},
      {"@cornerLarge", px(metrics::kCornerLarge)},
      {"@cornerExtraLarge", px(metrics::kCornerExtraLarge)},
      {"@iconButtonSize", px(metrics::kIconButtonSize)},
      {"@iconButtonRadius", px(metrics::kIconButtonSize / 2)},
      {"@runButtonHeight", px(metrics::kRunButtonHeight)},
      {"@entryFieldFontSize", px(metrics::kEntryFieldFontSize)},
  };
  // Runs once over the joined text, so the general rules and those of the screens share the same
  // names.
  return resolveNames(sheet, values);
}

// Needs a live QApplication and affects every widget in it. The 14px base equals the sheet's
// `QWidget` size and is also what font() starts from, so fonts built from styles should be
// requested after this call. The monospace font is not loaded here; loadFonts() or registerFonts()
// has to be called separately.
void apply(QApplication& app) {
  app.setPalette(palette());
  QFont base = app.font();
  base.setPixelSize(14);
  app.setFont(base);
  app.setStyleSheet(styleSheet());
}

}  // namespace voxpile::theme
