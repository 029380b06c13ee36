/*
 * Paints and edits the cells of a table through Qt's delegate interface: icons, colours,
 * categories, check marks, ratings, locks and texts. The paint overrides first let the base class
 * lay the cell's background and selection, then draw their own content over it. For a combo box
 * cell the view calls createEditor and setEditorData, the popup opens on focus, and hiding its
 * list sends the selected row back through the combo box to the delegate, which commits through
 * setModelData and closes the editor. Check marks and ratings open no editor here and change the
 * model straight from editorEvent. Loaded pictures and rendered icons share one cache for the
 * whole process.
 */
#include "ZorvanEditorItemDelegates.h"

#include "ZorvanEditorAbstractFileModel.h"
#include "ZorvanEditorTableView.h"

#include "LibraryItemCacheList.h"
#include "ZorvanIcons.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QFocusEvent>
#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>

namespace ZORVAN {

namespace {

// Role under which the model gives a row's channel type. The category delegate picks its choices
// by it, so a model that returns no number here leaves the category cell without an editor.
constexpr int kZeidChannelTypeRole = Qt::UserRole + 3;  // 259

// Columns are the label shown in the popup, the word that ends the picture's resource path, and
// the value kept in the model. Labels need not be unique ("Dynamic" appears twice), so lookups go
// by the value. Row order is also the popup's order.
const ZorvanEditorIconEntry kZeidIcons[56] = {
    {"Blank", "blank", "Blank"},
    {"Dynamic", "dynamic", "DynamicMic"},
    {"Dynamic", "inst", "InstMic"},
    {"Wireless", "wireless", "WirelessMic"},
    {"Choir", "choir", "Choir"},
    {"Female", "female", "Female"},
    {"Male", "male", "Male"},
    {"Drumkit", "drumkit", "Drumkit"},
    {"Kick", "kick", "Kick"},
    {"Hi-Hat", "hihat", "Hi-Hat"},
    {"Snare", "snare", "Snare"},
    {"Tom", "tomtom", "TomTom"},
    {"F.Tom", "floortom", "FloorTom"},
    {"Cymbal", "cymbal", "Cymbal"},
    {"Perc.", "perc", "Perc."},
    {"Condenser", "condenser", "CondenserMic"},
    {"A.Guitar", "aguitar", "A.Guitar"},
    {"E.Guitar", "eguitar", "E.Guitar"},
    {"E.Bass", "ebass", "E.Bass"},
    {"GuitarAmp", "guitaramp", "GuitarAmp"},
    {"BassAmp", "bassamp", "BassAmp"},
    {"Piano", "piano", "Piano"},
    {"Keyboard", "keyboard", "Keyboard"},
    {"Organ", "organ", "Organ"},
    {"Mallet", "mallets", "Mallets"},
    {"Flute", "flute", "Flute"},
    {"Saxophone", "saxophone", "Saxophone"},
    {"Trombone", "trombone", "Trombone"},
    {"Trumpet", "trumpet", "Trumpet"},
    {"Strings", "strings", "Strings"},
    {"A.Bass", "abass", "A.Bass"},
    {"Headset", "headset", "Headset"},
    {"Podium", "speech", "SpeechMic"},
    {"FX", "effect", "Effect"},
    {"Processor", "processor", "Processor"},
    {"FoH", "foh", "Foh"},
    {"Speaker", "speaker", "Speaker"},
    {"Sub", "subwoofer", "SubWoofer"},
    {"Wedge", "wedge", "Wedge"},
    {"In-Ears", "inear", "In-Ear"},
    {"Monitor", "monitor", "Monitor"},
    {"Audience", "audience", "Audience"},
    {"DI", "directbox", "DirectBox"},
    {"Media1", "media1", "Media1"},
    {"Media2", "media2", "Media2"},
    {"Media3", "media3", "Media3"},
    {"Mixer", "mixer", "Mixer"},
    {"PC", "pc", "PC"},
    {"Video", "video", "Video"},
    {"Dollar", "money", "Money"},
    {"Exclamation", "exclamation", "Exclamation"},
    {"Left", "arrowL", "ArrowLeft"},
    {"Right", "arrowR", "ArrowRight"},
    {"Smile", "smile", "Smile"},
    {"Star1", "star1", "Star1"},
    {"Star2", "star2", "Star2"},
};

// A colour name as the model stores it, paired with the "#rrggbb" text that QColor parses.
struct ZeidColour {
    const char* name;
    const char* colour;
};

// Row order is the order of the popup and of colorNames(). An entry with an empty name gets no
// swatch and is listed as "OFF".
const ZeidColour kZeidColours[9] = {
    {"Purple", "#63188c"}, {"Pink", "#ff309c"},    {"Red", "#e70000"},    {"Orange", "#ff7500"}, {"Yellow", "#ceba00"},
    {"Blue", "#0000ff"},   {"SkyBlue", "#009aff"}, {"Green", "#21aa73"},  {"", "#4f4f4f"},
};

const char* const kZeidLock = ":/Editor/LibSceneManager/scn_lock_editor";
// Indexed directly by the rating, 0 to 3, so callers must check the range before they index.
const char* const kZeidRatings[4] = {
    ":/Editor/LibSceneManager/lib_rate_none_editor", ":/Editor/LibSceneManager/lib_rate_low_editor",
    ":/Editor/LibSceneManager/lib_rate_mid_editor", ":/Editor/LibSceneManager/lib_rate_high_editor"};

// The colour the channel icons are drawn in on an unselected row.
const char* const kZeidIconColour = "#303030";

// Cache shared by picture(), keyed by resource path, and iconPixmap(), keyed by an "icon:" string.
// Being a local static, it is built on first use and not at program start, when no application
// object exists yet for pixmaps. Entries are not removed here, so keys should come from a bounded
// set.
QHash<QString, QPixmap>& zeidPictures()
{
    static QHash<QString, QPixmap> pictures;
    return pictures;
}

// The cell's unsigned display value; ok false when it is none.
uint zeidUnsigned(const QModelIndex& index, bool* ok)
{
    return index.data(Qt::DisplayRole).toUInt(ok);
}

// Whether the cell's editor lies over it (its picture would only show
// through the editor's own).
bool zeidEditorOpen(const QStyleOptionViewItem& option, const QModelIndex& index)
{
    // An option without a view behind it gives a null cast and counts as having no open editor.
    // indexWidget also finds editors the view opened through a delegate, not just widgets set by
    // hand.
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    return view != nullptr && view->indexWidget(index) != nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// Base

ZorvanEditorItemDelegate::ZorvanEditorItemDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

ZorvanEditorItemDelegate::~ZorvanEditorItemDelegate() = default;

// Draws the empty cell only: the style paints the panel while text, icon and check indicator are
// stripped. Overrides of paint call this first, since anything drawn earlier would be covered.
void ZorvanEditorItemDelegate::paintBackground(QPainter* painter, const QStyleOptionViewItem& option,
                                               const QModelIndex& index) const
{
    // Works on a copy, so the caller's option keeps its Selected and Active flags; the paint
    // overrides still read them afterwards to choose a light or dark foreground.
    QStyleOptionViewItem item(option);
    initStyleOption(&item, index);
    item.text.clear();
    item.icon = QIcon();
    item.features &= ~(QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration |
                       QStyleOptionViewItem::HasCheckIndicator);
    // The selected flag is swapped for a fixed brush, because the style would otherwise fill the
    // cell with its own highlight colour. Blue marks a selection in an active window, light grey
    // one in an inactive window.
    if ((item.state & QStyle::State_Selected) != 0) {
        item.state &= ~QStyle::State_Selected;
        if ((item.state & QStyle::State_Active) != 0) {
            item.state &= ~QStyle::State_Active;
            item.backgroundBrush = QBrush(QColor(9, 80, 208));
            item.palette.setColor(QPalette::All, QPalette::Text, Qt::white);
        } else {
            item.backgroundBrush = QBrush(QColor(240, 240, 240));
        }
    } else {
        // The model's background counts only on unselected rows. If the value is missing or is no
        // colour, the brush that initStyleOption set stays in place.
        const QVariant background = index.data(Qt::BackgroundRole);
        if (background.canConvert<QColor>()) {
            item.backgroundBrush = QBrush(background.value<QColor>());
        }
    }
    QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &item, painter, nullptr);
}

// Returns the cached pixmap or loads it from the path. A failed load yields a null pixmap and is
// not cached, so the next call tries the path again; callers must cope with null, as paintPicture
// does.
QPixmap ZorvanEditorItemDelegate::picture(const QString& path)
{
    QHash<QString, QPixmap>& pictures = zeidPictures();
    auto found = pictures.constFind(path);
    if (found != pictures.constEnd()) {
        return found.value();
    }
    const QPixmap loaded(path);
    if (!loaded.isNull()) {
        pictures.insert(path, loaded);
    }
    return loaded;
}

// Centres the picture in the cell, shrinking it to fit but not enlarging it. A 40x20 picture in a
// 30x20 cell is bounded to 30x20 and drawn at 30x15; a 20x20 picture in a 60x30 cell stays 20x20.
void ZorvanEditorItemDelegate::paintPicture(QPainter* painter, const QRect& cell, const QPixmap& picture)
{
    if (picture.isNull()) {
        return;
    }
    const QSize bound(qMin(picture.width(), cell.width()), qMin(picture.height(), cell.height()));
    const QSize size = picture.size().scaled(bound, Qt::KeepAspectRatio);
    QRect target(QPoint(0, 0), size);
    target.moveCenter(cell.center());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->drawPixmap(target, picture);
    painter->restore();
}

// ---------------------------------------------------------------------------
// Combo boxes

ZorvanEditorComboBoxDelegate::ZorvanEditorComboBoxDelegate(QObject* parent) : ZorvanEditorItemDelegate(parent) {}

ZorvanEditorComboBoxDelegate::~ZorvanEditorComboBoxDelegate() = default;

// Creates the editor shared by the combo box delegates, owned by the given parent, and wires the
// end of editing to this delegate. Subclasses only have to add the items.
ZorvanEditorComboBox* ZorvanEditorComboBoxDelegate::makeComboBox(QWidget* parent) const
{
    auto* combo = new ZorvanEditorComboBox(parent);
    // Queued because the signal is raised from inside the list's hideEvent. The editor is then
    // committed and closed from the event loop, once the popup has finished hiding, and not in the
    // middle of it.
    connect(combo, &ZorvanEditorComboBox::finishEditMode, this, &ZorvanEditorComboBoxDelegate::onCurrentIndexChanged,
            Qt::QueuedConnection);
    return combo;
}

// Runs because the view installs the delegate as event filter on its editors. Removing the filter
// before showPopup keeps the popup from opening again when focus returns to the combo box. It also
// ends the base class's key and focus handling for this editor, so from then on editing finishes
// through finishEditMode.
bool ZorvanEditorComboBoxDelegate::eventFilter(QObject* object, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        if (auto* combo = qobject_cast<QComboBox*>(object)) {
            // The list opens once, as soon as the editor has the focus.
            combo->removeEventFilter(this);
            combo->showPopup();
        }
    }
    return ZorvanEditorItemDelegate::eventFilter(object, event);
}

// Writes the current item's user data, not its visible label, under DisplayRole. With no current
// item (index -1, as when the stored value matched no entry) the model is left as it was.
void ZorvanEditorComboBoxDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                                const QModelIndex& index) const
{
    auto* combo = qobject_cast<QComboBox*>(editor);
    if (combo == nullptr || model == nullptr || combo->currentIndex() < 0) {
        return;
    }
    (void)model->setData(index, combo->currentData(Qt::UserRole), Qt::DisplayRole);
}

// Covers the whole cell; the base class would place the editor over the style's text area only.
void ZorvanEditorComboBoxDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                        const QModelIndex&) const
{
    editor->setGeometry(option.rect);
}

// Finds the editor through sender(), so it works only when called by a signal; a direct call finds
// no combo box and returns. The row must be made current before commitData, because setModelData
// reads the current item, and the commit must come before closeEditor, which lets the view dispose
// of the editor.
void ZorvanEditorComboBoxDelegate::onCurrentIndexChanged(int index)
{
    auto* combo = qobject_cast<QComboBox*>(sender());
    if (combo == nullptr) {
        return;
    }
    combo->setCurrentIndex(index);
    Q_EMIT commitData(combo);
    Q_EMIT closeEditor(combo, QAbstractItemDelegate::NoHint);
}

// Selects the first item whose user data equals the cell's display value, both compared as
// strings. Without a match the index becomes -1, which setModelData treats as nothing to write.
void ZorvanEditorComboBoxDelegate::selectByData(QWidget* editor, const QModelIndex& index)
{
    auto* combo = qobject_cast<QComboBox*>(editor);
    if (combo == nullptr) {
        return;
    }
    const QString value = index.data(Qt::DisplayRole).toString();
    int found = -1;
    for (int i = 0; i < combo->count() && found < 0; ++i) {
        if (combo->itemData(i, Qt::UserRole).toString() == value) {
            found = i;
        }
    }
    combo->setCurrentIndex(found);
}

// Category

ZorvanEditorCategoryComboBoxDelegate::ZorvanEditorCategoryComboBoxDelegate(QObject* parent)
    : ZorvanEditorComboBoxDelegate(parent)
{
}

ZorvanEditorCategoryComboBoxDelegate::~ZorvanEditorCategoryComboBoxDelegate() = default;

// Gives the category ids offered for a channel type, in popup order: types 0 to 3 start with 9,
// types 4 to 7 and 11 share one list, type 8 has a single choice. Other types, such as 9 or 10,
// get an empty list, which makes the cell uneditable.
QList<int> ZorvanEditorCategoryComboBoxDelegate::categoryIds(int channelType)
{
    if (channelType >= 0 && channelType <= 3) {
        return {9, 1, 2, 3, 4, 5, 6, 7, 8};
    }
    if ((channelType >= 4 && channelType <= 7) || channelType == 11) {
        return {13, 11, 12};
    }
    if (channelType == 8) {
        return {15};
    }
    return {};
}

QWidget* ZorvanEditorCategoryComboBoxDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                                            const QModelIndex& index) const
{
    // A channel type that is no number is handled like one without categories. Returning nullptr
    // tells the view to open no editor at all.
    bool ok = false;
    const uint type = index.data(kZeidChannelTypeRole).toUInt(&ok);
    const QList<int> ids = ok ? categoryIds(static_cast<int>(type)) : QList<int>();
    if (ids.isEmpty()) {
        return nullptr;
    }
    ZorvanEditorComboBox* combo = makeComboBox(parent);
    for (int id : ids) {
        // The label is the category's name and the user data its id, so a commit sends the id to
        // the model although the cell displays a name.
        combo->addItem(QIcon(), QString::fromUtf8(LibraryItemCacheList::libraryCategoryName(id)), QVariant(id));
    }
    return combo;
}

// Matches on the item text where selectByData would use the user data: the cell holds the
// category's name, while the items carry numeric ids that would not match it.
void ZorvanEditorCategoryComboBoxDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* combo = qobject_cast<QComboBox*>(editor);
    if (combo == nullptr) {
        return;
    }
    const QString text = index.data(Qt::DisplayRole).toString();
    int found = -1;
    for (int i = 0; i < combo->count() && found < 0; ++i) {
        if (combo->itemText(i) == text) {
            found = i;
        }
    }
    combo->setCurrentIndex(found);
}

// Icon

ZorvanEditorIconComboBoxDelegate::ZorvanEditorIconComboBoxDelegate(QObject* parent)
    : ZorvanEditorComboBoxDelegate(parent)
{
}

ZorvanEditorIconComboBoxDelegate::~ZorvanEditorIconComboBoxDelegate() = default;

// Exposes the table without copying it; count may be null. The number handed out is a literal, so
// it has to change together with the size of kZeidIcons.
const ZorvanEditorIconEntry* ZorvanEditorIconComboBoxDelegate::iconTable(int* count)
{
    if (count != nullptr) {
        *count = 56;
    }
    return kZeidIcons;
}

// Returns an empty string for a value not in the table. iconPixmap relies on that as its test for
// a known icon.
QString ZorvanEditorIconComboBoxDelegate::iconPicturePath(const QString& value)
{
    // Older files and the memory's text table spell three icons otherwise;
    // they show as the icon they mean.
    const QString stored = channelIconStoredName(value);
    for (const ZorvanEditorIconEntry& entry : kZeidIcons) {
        if (!stored.isEmpty() && stored == QLatin1String(entry.value)) {
            return QStringLiteral(":/Common/ChIcon/ch_icon_small_") + QLatin1String(entry.word);
        }
    }
    return QString();
}

// Renders an icon in the given colour, or returns a null pixmap for an unknown value. The name
// passes through channelIconStoredName here and again in iconPicturePath, so a stored name has to
// map to itself.
QPixmap ZorvanEditorIconComboBoxDelegate::iconPixmap(const QString& value, const QColor& colour)
{
    const QString stored = channelIconStoredName(value);
    // Checking against the table before touching the cache keeps unknown model values from adding
    // entries to it.
    if (stored.isEmpty() || iconPicturePath(stored).isEmpty()) {
        return QPixmap();
    }
    QHash<QString, QPixmap>& pictures = zeidPictures();
    // A key looks like "icon:Kick:#303030". The prefix keeps it apart from the resource paths in
    // the same hash, and the colour keeps the dark and white renderings separate. QColor::name()
    // leaves out alpha, so only the RGB part tells colours apart.
    const QString key = QStringLiteral("icon:") + stored + QLatin1Char(':') + colour.name();
    auto found = pictures.constFind(key);
    if (found != pictures.constEnd()) {
        return found.value();
    }
    QPixmap pixmap;
    // A failed rendering is reset to null and cached too. Unlike in picture(), it is therefore not
    // tried again on later repaints.
    if (hlib_failed(getChannelIconPixmap(pixmap, stored, 0, colour))) {
        pixmap = QPixmap();
    }
    pictures.insert(key, pixmap);
    return pixmap;
}

void ZorvanEditorIconComboBoxDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                             const QModelIndex& index) const
{
    paintBackground(painter, option, index);
    if (zeidEditorOpen(option, index)) {
        return;
    }
    // Same condition under which paintBackground fills the cell blue; the two must change
    // together, or a dark icon could land on blue or a white one on light grey.
    const bool lightOnDark =
        (option.state & QStyle::State_Selected) != 0 && (option.state & QStyle::State_Active) != 0;
    paintPicture(painter, option.rect,
                 iconPixmap(index.data(Qt::DisplayRole).toString(),
                            lightOnDark ? QColor(Qt::white) : QColor(QLatin1String(kZeidIconColour))));
}

// Leaves 5 pixels on each side of the icon, so a 24 pixel icon asks for 34. A cell without an icon
// asks for no width. The colour does not matter for measuring, but using the usual one reuses the
// cached rendering.
QSize ZorvanEditorIconComboBoxDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QSize text = ZorvanEditorComboBoxDelegate::sizeHint(option, index);
    const QPixmap picture = iconPixmap(index.data(Qt::DisplayRole).toString(), QColor(QLatin1String(kZeidIconColour)));
    return QSize(picture.isNull() ? 0 : picture.width() + 10, text.height());
}

QWidget* ZorvanEditorIconComboBoxDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                                        const QModelIndex&) const
{
    ZorvanEditorComboBox* combo = makeComboBox(parent);
    combo->setMaxVisibleItems(10);
    for (const ZorvanEditorIconEntry& entry : kZeidIcons) {
        // The table's value goes into the user data, which is what setModelData stores and
        // setEditorData searches for.
        combo->addItem(QIcon(iconPixmap(QLatin1String(entry.value), QColor(QLatin1String(kZeidIconColour)))),
                       QLatin1String(entry.text), QVariant(QString::fromLatin1(entry.value)));
    }
    return combo;
}

void ZorvanEditorIconComboBoxDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* combo = qobject_cast<QComboBox*>(editor);
    if (combo == nullptr) {
        return;
    }
    // Another spelling of a stored value opens on the icon it means.
    const QString stored = channelIconStoredName(index.data(Qt::DisplayRole).toString());
    // An empty name goes straight to -1 without a search. An unknown one also ends at -1, because
    // findData returns that when nothing matches.
    combo->setCurrentIndex(stored.isEmpty() ? -1 : combo->findData(QVariant(stored), Qt::UserRole, Qt::MatchExactly |
                                                                                             Qt::MatchCaseSensitive));
}

// Colour

ZorvanEditorColorComboBoxDelegate::ZorvanEditorColorComboBoxDelegate(QObject* parent)
    : ZorvanEditorComboBoxDelegate(parent)
{
}

ZorvanEditorColorComboBoxDelegate::~ZorvanEditorColorComboBoxDelegate() = default;

// The comparison is case-sensitive: "SkyBlue" gives #009aff, while "skyblue" matches no entry and
// falls back to the grey #4f4f4f.
QColor ZorvanEditorColorComboBoxDelegate::colorForName(const QString& name)
{
    for (const ZeidColour& entry : kZeidColours) {
        if (name == QLatin1String(entry.name)) {
            return QColor(QLatin1String(entry.colour));
        }
    }
    return QColor(QStringLiteral("#4f4f4f"));
}

// Lists the names in table order, including an empty one if the table holds it.
QStringList ZorvanEditorColorComboBoxDelegate::colorNames()
{
    QStringList names;
    for (const ZeidColour& entry : kZeidColours) {
        names << QLatin1String(entry.name);
    }
    return names;
}

void ZorvanEditorColorComboBoxDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                              const QModelIndex& index) const
{
    paintBackground(painter, option, index);
    const QString name = index.data(Qt::DisplayRole).toString();
    // An empty name shows the bare background, and an open editor covers the cell anyway.
    if (name.isEmpty() || zeidEditorOpen(option, index)) {
        return;
    }
    // The square's side is the cell's height less both margins: a 100x30 cell leaves 90x20 and
    // gets a centred 20x20 square. A cell of 10 pixels or less in either direction leaves no room
    // and gets none.
    const QRect inner = option.rect.adjusted(5, 5, -5, -5);
    if (inner.height() <= 0 || inner.width() <= 0) {
        return;
    }
    QRect square(QPoint(0, 0), QSize(inner.height(), inner.height()));
    square.moveCenter(inner.center());
    // In a narrow column the square is cut off at the sides, not scaled: a 20x30 cell leaves
    // 10x20, so only the middle 10 pixels of the 20 pixel square are filled.
    painter->fillRect(square.intersected(inner), colorForName(name));
}

QSize ZorvanEditorColorComboBoxDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // paint draws the square 5 pixels inside the cell, as high as the row
    // leaves it.
    const QSize text = ZorvanEditorComboBoxDelegate::sizeHint(option, index);
    // A width equal to the row height makes the cell square: with a row of 30 that is a 20 pixel
    // square plus 5 on each side.
    return QSize(ZorvanEditorTableView::rowHeight(), text.height());
}

QWidget* ZorvanEditorColorComboBoxDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                                         const QModelIndex&) const
{
    ZorvanEditorComboBox* combo = makeComboBox(parent);
    // The view does not take ownership of its delegate, so the combo box is made its parent and
    // frees it along with the editor.
    combo->view()->setItemDelegate(new ZorvanEditorColorListItemDelegate(combo));
    const int side = combo->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, combo);
    for (const ZeidColour& entry : kZeidColours) {
        const QString name = QLatin1String(entry.name);
        if (name.isEmpty()) {
            // Carries an empty string as data, so choosing this entry clears the colour name in
            // the model.
            combo->addItem(QIcon(), QString(), QVariant(QString()));
            continue;
        }
        QPixmap swatch(side, side);
        swatch.fill(QColor(QLatin1String(entry.colour)));
        // The swatch icon serves the closed combo box; the popup's delegate ignores it and fills
        // the row from the name in the user data.
        combo->addItem(QIcon(swatch), QString(), QVariant(name));
    }
    return combo;
}

void ZorvanEditorColorComboBoxDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    selectByData(editor, index);
}

// Colour popup entries

ZorvanEditorColorListItemDelegate::ZorvanEditorColorListItemDelegate(QObject* parent)
    : ZorvanEditorItemDelegate(parent)
{
}

ZorvanEditorColorListItemDelegate::~ZorvanEditorColorListItemDelegate() = default;

// Paints one row of the colour popup. The index belongs to the combo box's own item model, so the
// name is read from UserRole, where createEditor put it, and not from DisplayRole as in the table.
// A named colour fills the row inside its margins; an empty name is written out as "OFF".
void ZorvanEditorColorListItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                              const QModelIndex& index) const
{
    paintBackground(painter, option, index);
    const QRect inner = option.rect.adjusted(5, 5, -5, -5);
    const QString name = index.data(Qt::UserRole).toString();
    if (!name.isEmpty()) {
        painter->fillRect(inner, ZorvanEditorColorComboBoxDelegate::colorForName(name));
        return;
    }
    painter->save();
    const bool lightOnDark =
        (option.state & QStyle::State_Selected) != 0 && (option.state & QStyle::State_Active) != 0;
    painter->setPen(lightOnDark ? QColor(Qt::white) : option.palette.color(QPalette::Text));
    painter->drawText(inner, Qt::AlignCenter, QStringLiteral("OFF"));
    painter->restore();
}

// Takes the width it is offered and fixes the height at 30, which leaves a 20 pixel bar after
// paint's margins of 5 above and below.
QSize ZorvanEditorColorListItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return QSize(option.rect.width(), 30);
}

// ---------------------------------------------------------------------------
// Mark

ZorvanEditorCheckBoxDelegate::ZorvanEditorCheckBoxDelegate(QObject* parent) : ZorvanEditorItemDelegate(parent) {}

ZorvanEditorCheckBoxDelegate::~ZorvanEditorCheckBoxDelegate() = default;

void ZorvanEditorCheckBoxDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const
{
    paintBackground(painter, option, index);
    QStyleOptionButton box;
    // Any non-zero check state counts as on. That covers the 1 which editorEvent writes as well as
    // Qt::Checked, which is 2.
    box.state = QStyle::State_Enabled |
                (index.data(Qt::CheckStateRole).toBool() ? QStyle::State_On : QStyle::State_Off);
    if ((option.state & QStyle::State_MouseOver) != 0) {
        box.state |= QStyle::State_MouseOver;
    }
    // The style is asked only for the indicator's size; its position is dropped and the box
    // centred in the cell, since the style would put the indicator at the left edge.
    const QRect indicator = QApplication::style()->subElementRect(QStyle::SE_CheckBoxIndicator, &box, nullptr);
    box.rect = QRect(QPoint(0, 0), indicator.size());
    box.rect.moveCenter(option.rect.center());
    QApplication::style()->drawControl(QStyle::CE_CheckBox, &box, painter, nullptr);
}

QSize ZorvanEditorCheckBoxDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QSize text = ZorvanEditorItemDelegate::sizeHint(option, index);
    QStyleOptionButton box;
    const QRect indicator = QApplication::style()->subElementRect(QStyle::SE_CheckBoxIndicator, &box, nullptr);
    return QSize(indicator.width() + 10, text.height());
}

// Toggles on a left button release or on the Space or Select key. Returning true marks the event
// as handled and stops the view from opening an editor; other mouse buttons and keys return false
// and stay with the view.
bool ZorvanEditorCheckBoxDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                               const QStyleOptionViewItem&, const QModelIndex& index)
{
    bool toggle = false;
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton) {
            return false;
        }
        // Qt delivers a double click as press, release, double click, release. Only the releases
        // toggle, so a double click flips the mark twice and ends where it began.
        toggle = event->type() == QEvent::MouseButtonRelease;
        break;
    }
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Space && key != Qt::Key_Select) {
            return false;
        }
        toggle = true;
        break;
    }
    default:
        return true;
    }
    if (!toggle) {
        return true;
    }
    if (model == nullptr) {
        return false;
    }
    const bool checked = index.data(Qt::CheckStateRole).toBool();
    // The mark is written as unsigned 0 or 1, and the result tells the view whether the model
    // accepted the change.
    return model->setData(index, QVariant(checked ? 0u : 1u), Qt::CheckStateRole);
}

// ---------------------------------------------------------------------------
// Rating

ZorvanEditorRatingDelegate::ZorvanEditorRatingDelegate(QObject* parent)
    : ZorvanEditorItemDelegate(parent), owner(parent)
{
}

ZorvanEditorRatingDelegate::~ZorvanEditorRatingDelegate() = default;

void ZorvanEditorRatingDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const
{
    paintBackground(painter, option, index);
    bool ok = false;
    const uint rating = zeidUnsigned(index, &ok);
    // A value that is no number, or is above 3, draws only the background; the check also guards
    // the array index.
    if (ok && rating <= 3) {
        paintPicture(painter, option.rect, picture(QLatin1String(kZeidRatings[rating])));
    }
}

QSize ZorvanEditorRatingDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QSize text = ZorvanEditorItemDelegate::sizeHint(option, index);
    // Every rating's picture is as wide as the others: the empty one stands
    // for them all.
    const QPixmap stars = picture(QLatin1String(kZeidRatings[0]));
    return QSize(stars.isNull() ? 0 : stars.width() + 10, text.height());
}

// Each mouse press, with any button, advances the rating: 0, 1, 2, 3 and back to 0. The second
// press of a double click arrives as a different event type and does not count. The event then
// goes on to the base class, whose result is returned.
bool ZorvanEditorRatingDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                             const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (event->type() == QEvent::MouseButtonPress && owner != nullptr && model != nullptr) {
        bool isNumber = false;
        // The roles are not symmetric here: reading EditRole yields the row's lock state, while
        // writing EditRole below sets the rating, which is itself read through DisplayRole. Only a
        // numeric 0 permits a change; a missing value counts as locked.
        const uint locked = index.data(Qt::EditRole).toUInt(&isNumber);
        if (isNumber && locked == 0) {
            bool ok = false;
            uint rating = zeidUnsigned(index, &ok);
            // Only 0 to 3 take part in the cycle. A larger number is written back unchanged, and a
            // value that is no number is written as the 0 that toUInt returns on failure.
            if (ok && rating <= 3) {
                rating = (rating + 1) % 4;
            }
            (void)model->setData(index, QVariant(rating), Qt::EditRole);
        }
    }
    return ZorvanEditorItemDelegate::editorEvent(event, model, option, index);
}

// ---------------------------------------------------------------------------
// Lock

ZorvanEditorLockDelegate::ZorvanEditorLockDelegate(int flag, QObject* parent)
    : ZorvanEditorItemDelegate(parent), protectFlag(flag)
{
}

ZorvanEditorLockDelegate::~ZorvanEditorLockDelegate() = default;

void ZorvanEditorLockDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const
{
    paintBackground(painter, option, index);
    bool ok = false;
    const uint v = zeidUnsigned(index, &ok);
    // One value covers two lock columns. With flag 0 the picture shows for 1 and 2, with any other
    // flag for 2 and 3. So 1 marks only the first column, 3 only the second, 2 both, and 0
    // neither.
    const bool locked = ok && (protectFlag == 0 ? (v == 1 || v == 2) : (v == 2 || v == 3));
    if (locked) {
        paintPicture(painter, option.rect, picture(QLatin1String(kZeidLock)));
    }
}

QSize ZorvanEditorLockDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QSize text = ZorvanEditorItemDelegate::sizeHint(option, index);
    const QPixmap lock = picture(QLatin1String(kZeidLock));
    return QSize(lock.isNull() ? 0 : lock.width() + 10, text.height());
}

// ---------------------------------------------------------------------------
// Texts

ZorvanEditorStringDelegate::ZorvanEditorStringDelegate(QObject* parent, int length, int empty)
    : ZorvanEditorItemDelegate(parent), maxLength(length), allowEmpty(empty)
{
}

ZorvanEditorStringDelegate::~ZorvanEditorStringDelegate() = default;

QWidget* ZorvanEditorStringDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                                  const QModelIndex&) const
{
    auto* edit = new QLineEdit(parent);
    edit->setMaxLength(maxLength);
    edit->setFrame(false);
    // Qt emits editingFinished on Return as well as on loss of focus, so leaving the field commits
    // the text too.
    connect(edit, &QLineEdit::editingFinished, this, &ZorvanEditorStringDelegate::onEditingFinished);
    return edit;
}

// Writes only a real change. Editing can be committed more than once, by the slot below and by the
// base class's own key and focus handling; once the model shows the new text, a repeated commit
// does nothing.
void ZorvanEditorStringDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                              const QModelIndex& index) const
{
    auto* edit = qobject_cast<QLineEdit*>(editor);
    if (edit == nullptr || model == nullptr) {
        return;
    }
    const QString text = edit->text();
    // With allowEmpty at 0 an emptied field is dropped silently and the cell keeps its former
    // text.
    if (text == index.data(Qt::DisplayRole).toString() || (allowEmpty == 0 && text.isEmpty())) {
        return;
    }
    (void)model->setData(index, QVariant(text), Qt::DisplayRole);
}

void ZorvanEditorStringDelegate::onEditingFinished()
{
    auto* edit = qobject_cast<QLineEdit*>(sender());
    if (edit == nullptr) {
        return;
    }
    // The commit has to come first, while the view still holds the editor and can read its text.
    Q_EMIT commitData(edit);
    Q_EMIT closeEditor(edit, QAbstractItemDelegate::NoHint);
}

ZorvanEditorFileNameDelegate::ZorvanEditorFileNameDelegate(QObject* parent) : ZorvanEditorItemDelegate(parent) {}

ZorvanEditorFileNameDelegate::~ZorvanEditorFileNameDelegate() = default;

// Only the creation of the editor is special; loading and storing the name are left to
// QStyledItemDelegate.
QWidget* ZorvanEditorFileNameDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                                    const QModelIndex& index) const
{
    auto* edit = new ZorvanEditorFileNameLineEdit(parent);
    edit->setFrame(false);
    const QVariant path = index.data(ZorvanEditorAbstractFileModel::kFilePathRole);
    if (path.isValid() && !path.toString().isEmpty()) {
        // Asks the file system whether the path is an existing regular file, so a folder with a
        // dot in its name is selected whole. The flag must be set before the view focuses the
        // editor, since focusInEvent reads it.
        edit->selectBaseName = QFileInfo(path.toString()).isFile();
    }
    return edit;
}

// ---------------------------------------------------------------------------
// Editor widgets

ZorvanEditorComboBox::ZorvanEditorComboBox(QWidget* parent) : QComboBox(parent)
{
    // The list must be this class's own type, because its isHidden signal is what ends editing.
    // setView hands the list to the combo box, and the signal is passed on unchanged as
    // finishEditMode with the row.
    auto* list = new ZorvanEditorListView(this);
    setView(list);
    setStyleSheet(QStringLiteral("QComboBox QAbstractItemView::item { margin: 5px;}"));
    connect(list, &ZorvanEditorListView::isHidden, this, &ZorvanEditorComboBox::finishEditMode);
}

ZorvanEditorComboBox::~ZorvanEditorComboBox() = default;

// Widens the list to its longest entry, so labels are not cut off when the table column is narrow.
// This has to precede the base call, which lays out and shows the popup.
void ZorvanEditorComboBox::showPopup()
{
    view()->setMinimumWidth(view()->sizeHintForColumn(0));
    QComboBox::showPopup();
}

ZorvanEditorListView::ZorvanEditorListView(QWidget* parent) : QListView(parent) {}

ZorvanEditorListView::~ZorvanEditorListView() = default;

// Runs whenever the list is hidden, not just after a pick, and reports the row selected at that
// moment. With no selection, or more than one row, nothing is emitted. The row is used as the
// combo box index, so the list must show the combo box's items one to one.
void ZorvanEditorListView::hideEvent(QHideEvent* event)
{
    QListView::hideEvent(event);
    const QModelIndexList selected = selectionModel() != nullptr ? selectionModel()->selectedIndexes()
                                                                 : QModelIndexList();
    if (selected.size() == 1) {
        Q_EMIT isHidden(selected.first().row());
    }
}

ZorvanEditorFileNameLineEdit::ZorvanEditorFileNameLineEdit(QWidget* parent) : QLineEdit(parent) {}

ZorvanEditorFileNameLineEdit::~ZorvanEditorFileNameLineEdit() = default;

void ZorvanEditorFileNameLineEdit::focusInEvent(QFocusEvent* event)
{
    // The base class goes first because it may set a selection of its own, which would replace the
    // one made below.
    QLineEdit::focusInEvent(event);
    const QString name = text();
    const QString suffix = QFileInfo(name).suffix();
    if (selectBaseName && !suffix.isEmpty()) {
        // Selects the name up to the dot before the last suffix: in "intro.scn" the suffix starts
        // at 6, so 5 characters, "intro", are selected. "a.tar.gz" selects "a.tar". For ".scn" the
        // length is 0 and nothing is selected.
        const int dot = name.lastIndexOf(suffix) - 1;
        setSelection(0, qMax(0, dot));
    } else {
        selectAll();
    }
}

}  // namespace ZORVAN
