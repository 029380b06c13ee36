// The overlap check of the screenshot scene programs. Linked into a scene
// program, it is switched on by the environment variable ZV_OVERLAP_REPORT
// (the report file; scripts/screenshots.sh sets it, with ZV_OVERLAP_SCENE as
// the scene's name). It then watches every paint: the first time a window
// paints in a round of the event loop, each label of that window (the
// framework's labels and Qt's) has its text rectangle laid against every
// widget that is painted over it (its children, and the later branches of
// its ancestors), and a finding is noted when such a widget puts visible
// pixels into the text rectangle, or when the text is wider or taller than
// its label (the label cuts it). After each check the report file is
// rewritten: one line "<scene>: <n> labels checked, <m> findings" followed
// by the findings, each once, indented by two spaces.
//
// Texts painted by code (not only by labels) and the words that pictures
// carry are checked as well: each widget's own painting is recorded (text
// items with the box of their letters, pictures with the rectangle they
// fill), in painting order over the whole window, and a finding is noted
// for a text laid over another text ("text over text"), a picture painted
// over a text ("picture over text") and a text painted over an icon
// ("text over picture"); a widget's text over the sign it lays as its own
// face (a key's word on the key), or over a picture of its own that the
// list does not know (its knob or mark), is its design, not a cover. The words of the pictures come from the list the
// picture generator writes beside them (ZV_PICTURE_WORDS), their families
// from resources/pictures.csv. A pop-up that does not dim the screen
// behind it (a toast, a drop-down) and lies over a key of another view
// hides that key: "pop-up over key". A view of another layer (a notice
// strip) or such a pop-up that lies over part of a text's letters and
// leaves the rest in sight cuts it: "half covered".
//
// A window that a graphics view shows through a proxy (the editor shows
// the console screens' canvas, a window of its own, scaled in its view) is
// checked with the window of the view: its paints start the check of that
// window, and the check of a window takes the windows its views show, each
// in its own coordinates.
//
// Every text a widget writes is laid against its own box as well (the fit
// check): the clip it was drawn under (Qt's drawText into a rectangle clips
// to it when the text does not fit; code may clip too) and its widget's
// edges, the letters taken where the rasteriser lights their pixels (not
// the font's rounded glyph boxes). Letters cut by either, letters from one
// end of a box of their own (a column, a plate's line) to the other or with
// their rim past it, a key's word beside the key its own picture draws and a
// text elided where its box holds more are findings. Line edits, which scroll
// their text, and the rows of a scrolled view cut by the view's edge are
// left to their scrolling.
//
// Labels are the framework's labels and buttons with a word, and Qt's
// labels. A label that scrolls its text (a marquee, property "marquee"
// true) is not cut across its width, only up and down. Which widgets draw over a text is decided on their own pixels: each is
// rendered alone (without its children) into a transparent picture, so a
// transparent container or an empty frame covers nothing.
#include "zorvangui_scenes_overlaps.h"

#include "gui_PAButton.h"
#include "gui_PALabel.h"
#include "gui_View.h"
#include "gui_PaintCaches.h"
#include "gui_Painting.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QEvent>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QSet>
#include <QStringList>
#include <QTextDocument>
#include <QTextStream>
#include <QTimer>
#include <QVector>
#include <QWidget>

#include <QDirIterator>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QGraphicsProxyWidget>
#include <QHeaderView>
#include <QLineEdit>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmapCache>
#include <QPointer>
#include <QTextItem>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

// A text shown by a widget: the rectangle its letters take (in the widget)
// and the rectangle it may use.
struct ZsoText {
    QString text;
    QRect needed;
    QRect room;
};

// A text as the window shows it: its letters' rectangle (window
// coordinates, cut to what shows), the widget that draws it and its name in
// a finding.
struct ZsoShownText {
    QRect rect;
    const QWidget* widget = nullptr;
    QString name;
};

// Where the letters of text fall when drawn into room with the flags: the
// layout's box across, the ink of the letters (not the font's line height)
// up and down for a single line.
QRect zsoInk(const QFontMetrics& metrics, const QRect& room, int flags, const QString& text)
{
    QRect box = metrics.boundingRect(room, flags, text);
    if (text.contains(QLatin1Char('\n')) || (flags & Qt::TextWordWrap) != 0) {
        return box;
    }
    const QRect tight = metrics.tightBoundingRect(text);
    const int baseline = box.top() + metrics.ascent();
    box.setTop(baseline + tight.top());
    box.setBottom(baseline + tight.bottom());
    return box;
}

bool zsoTextOf(QWidget* w, ZsoText* out)
{
    if (auto* label = qobject_cast<UIWidgets::PALabel*>(w)) {
        const QString text = label->displayText();
        if (text.trimmed().isEmpty() || text.startsWith(QLatin1String(":/"))) {
            return false;
        }
        const QFontMetrics metrics(UIWidgets::GUIResourceCache::instance().font(label->fontId()));
        out->text = text;
        out->room = label->rect();
        out->needed = zsoInk(metrics, label->rect(), label->alignment(), text);
        // A marquee scrolls its text through its width: the letters leave
        // it at either side by design, so across it needs only its own room.
        // The label says so itself (property "marquee", true only while it
        // scrolls a text wider than itself).
        if (label->property("marquee").toBool()) {
            out->needed.setLeft(std::max(out->needed.left(), out->room.left()));
            out->needed.setRight(std::min(out->needed.right(), out->room.right()));
        }
        return true;
    }
    if (auto* button = qobject_cast<UIWidgets::PAButton*>(w)) {
        // A button's word: beside its icon (left aligned after the icon and
        // 25 pixels), else centred in the face.
        // Buttons that lay out several lines paint them themselves.
        const QString text = button->text();
        const UIWidgets::StateFace* face = button->stateFaceAt(std::max(0, button->state()));
        if (text.trimmed().isEmpty() || text.startsWith(QLatin1String(":/")) || text.contains(QLatin1Char('\n')) ||
            face == nullptr) {
            return false;
        }
        const QFontMetrics metrics(UIWidgets::GUIResourceCache::instance().font(face->face.fontId));
        QRect room = button->rect();
        int flags = Qt::AlignCenter;
        if (face->face.icon != nullptr) {
            QPixmap scratch;
            const QPixmap& icon =
                UIWidgets::GUIResourceCache::instance().pixmap(scratch, QString::fromUtf8(face->face.icon));
            if (!icon.isNull()) {
                room.setLeft(icon.width() + 25);
                flags = Qt::AlignLeft | Qt::AlignVCenter;
            }
        }
        out->text = text;
        out->room = room;
        out->needed = zsoInk(metrics, room, flags, text);
        return true;
    }
    if (auto* label = qobject_cast<QLabel*>(w)) {
        const QString text = label->text();
        if (text.trimmed().isEmpty() || label->textFormat() == Qt::RichText || Qt::mightBeRichText(text)) {
            return false;
        }
        int flags = int(label->alignment());
        if (label->wordWrap()) {
            flags |= Qt::TextWordWrap;
        }
        const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(),
                                                          -label->margin());
        out->text = text;
        out->room = room;
        out->needed = zsoInk(label->fontMetrics(), room, flags, text);
        return true;
    }
    return false;
}

// True when w and every parent up to root is not hidden: what a grab of
// root draws.
bool zsoShown(const QWidget* w, const QWidget* root)
{
    for (const QWidget* p = w; p != nullptr; p = p->parentWidget()) {
        if (p->isHidden() && p != root) {
            return false;
        }
        if (p == root) {
            return true;
        }
    }
    return false;
}

// The part of w that can show on root: its rectangle cut by every parent's
// (and by the mask a widget on the way is given: Qt paints nothing of it or
// of its children outside the mask).
QRect zsoVisibleRect(const QWidget* w, const QWidget* root)
{
    // Walked by hand: a widget that is no longer inside root (ended or
    // moved away by what was painted before) shows nothing.
    QRect r(QPoint(0, 0), w->size());
    const QWidget* at = w;
    while (at != root) {
        const QWidget* parent = at->parentWidget();
        if (parent == nullptr || at->isWindow()) {
            return QRect();
        }
        if (!at->mask().isEmpty()) {
            r &= at->mask().boundingRect();
        }
        r.translate(at->pos());
        r &= QRect(QPoint(0, 0), parent->size());
        at = parent;
    }
    return r;
}

// Painting order: true when b is painted after a (b a child of a, or a later
// branch of their first common parent). Neither may be the other's parent
// when the answer matters; an ancestor of a counts as painted before it.
bool zsoPaintedAfter(const QWidget* a, const QWidget* b)
{
    QList<const QWidget*> chainA;
    for (const QWidget* p = a; p != nullptr; p = p->parentWidget()) {
        chainA.prepend(p);
    }
    QList<const QWidget*> chainB;
    for (const QWidget* p = b; p != nullptr; p = p->parentWidget()) {
        chainB.prepend(p);
    }
    int i = 0;
    while (i < chainA.size() && i < chainB.size() && chainA[i] == chainB[i]) {
        ++i;
    }
    if (i == chainA.size()) {
        return i < chainB.size();  // b lies inside a
    }
    if (i == chainB.size() || i == 0) {
        return false;  // b is an ancestor of a, or no common parent
    }
    const QObjectList& siblings = chainA[i - 1]->children();
    return siblings.indexOf(const_cast<QWidget*>(chainB[i])) > siblings.indexOf(const_cast<QWidget*>(chainA[i]));
}

// A panel whose picture fades what lies under it.
bool zsoIsFade(const QWidget* w)
{
    const auto* base = qobject_cast<const UIWidgets::PABase*>(w);
    if (base == nullptr || base->face().face.background == nullptr) {
        return false;
    }
    const QString picture = QString::fromUtf8(base->face().face.background).toLower();
    return picture.contains(QLatin1String("mask")) || picture.contains(QLatin1String("shadow")) ||
           picture.contains(QLatin1String("shade"));
}

// The pop-up that w lies in (itself or an ancestor); null outside any.
const QWidget* zsoPopupOf(const QWidget* w)
{
    for (const QWidget* p = w; p != nullptr; p = p->parentWidget()) {
        if (qobject_cast<const UIWidgets::LocalPopup*>(p) != nullptr) {
            return p;
        }
    }
    return nullptr;
}

// The view (a layer's page or pop-up) that w belongs to; null outside any.
const QWidget* zsoViewOf(const QWidget* w)
{
    for (const QWidget* p = w; p != nullptr; p = p->parentWidget()) {
        if (qobject_cast<const UIWidgets::View*>(p) != nullptr) {
            return p;
        }
    }
    return nullptr;
}

QString zsoName(const QWidget* w)
{
    QString name = QString::fromLatin1(w->metaObject()->className()).section(QLatin1String("::"), -1);
    if (!w->objectName().isEmpty()) {
        name += QLatin1String(" '") + w->objectName() + QLatin1Char('\'');
    }
    return name;
}

QString zsoRect(const QRect& r)
{
    return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The check runs from inside the paint event that started it: rendering
// the widget being painted from there would break that paint (Qt refuses
// the recursive repaint and the widget's painter is left without an
// engine, so the widget stays unpainted, black, from then on). Such a
// widget is left out of this check; the next check takes it.
bool zsoInPaint(const QWidget* w)
{
    return w->testAttribute(Qt::WA_WState_InPaintEvent);
}

// The pixels w paints itself, without its children; null for a widget of
// no size (or one being painted). Kept in the cache for one check.
const QImage& zsoOwnPixels(QWidget* w, QHash<QWidget*, QImage>& cache)
{
    auto it = cache.find(w);
    if (it != cache.end()) {
        return *it;
    }
    QImage image;
    if (!w->size().isEmpty() && !zsoInPaint(w)) {
        image = QImage(w->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        w->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    }
    return *cache.insert(w, image);
}

// ---------------------------------------------------------------------------
// What each widget paints itself: texts and pictures, in painting order.

// One text or picture drawn, in window coordinates.
struct ZsoDrawn {
    bool text = false;
    QString words;       // a text's words
    QRectF box;          // a text's letters, a picture's rectangle (as far as it shows)
    QRectF full;         // a picture's whole rectangle, which pixels fills
    QImage pixels;       // a picture's pixels, scaled to full
    QString picture;     // the picture's resource path, when known
    QString family;      // its family in pictures.csv, when known
    bool piece = false;  // a part of a bigger picture (a stretched ground's corner or edge)
    bool natural = false;  // a picture drawn whole at its own size
    const QWidget* widget = nullptr;
    QRectF widgetRect;   // the widget's rectangle, in window coordinates
    int order = 0;
    // A text's letters as drawn, before any clip, and the clip it was drawn
    // under (Qt's drawText into a rectangle clips to it when the text does
    // not fit; code may set a clip of its own): what the fit check lays
    // against its box.
    QRectF ink;
    QRectF clip;
    bool hasClip = false;
    QFont font;
    bool upright = true;  // a text read across (not turned to run up or down)
    QRectF shownInk;      // the part of ink the window shows (its widget and parents)
};

// The pictures the program loads from its resources: their path, family
// and words, found by the key Qt shares between copies of one loaded
// picture, or by their pixels (the framework's picture cache decodes its
// own copies, which Qt keys apart).
struct ZsoPictureInfo {
    QString path;
    QString family;
    QList<QPair<QRectF, QString>> words;
};

class ZsoPictures {
public:
    static const ZsoPictures& instance()
    {
        // Read again while none could be loaded: the program may register
        // its pictures after the first check.
        static std::unique_ptr<ZsoPictures> pictures;
        if (pictures == nullptr || pictures->m_loaded.isEmpty()) {
            pictures.reset(new ZsoPictures());
        }
        return *pictures;
    }
    const ZsoPictureInfo* find(qint64 key) const
    {
        auto it = m_byKey.constFind(key);
        return it == m_byKey.constEnd() ? nullptr : &it.value();
    }
    const ZsoPictureInfo* findPixels(const QImage& image) const
    {
        if (!m_sizes.contains(sizeKey(image.size()))) {
            return nullptr;
        }
        auto it = m_byPixels.constFind(pixelsKey(image));
        return it == m_byPixels.constEnd() ? nullptr : &it.value();
    }

private:
    ZsoPictures()
    {
        // Every picture stays loaded, so that Qt's cache hands the program
        // the same picture (and key) that is noted here.
        QPixmapCache::setCacheLimit(std::max(QPixmapCache::cacheLimit(), 512 * 1024));
        QHash<QString, ZsoPictureInfo> byPath;
#ifdef ZV_PICTURE_LIST
        QFile list(QStringLiteral(ZV_PICTURE_LIST));
        if (list.open(QIODevice::ReadOnly | QIODevice::Text)) {
            QTextStream in(&list);
            while (!in.atEnd()) {
                const QStringList f = in.readLine().trimmed().split(QLatin1Char(','));
                if (f.size() >= 4 && f[0].startsWith(QLatin1String(":/"))) {
                    byPath[f[0]].family = f[3];
                }
            }
        }
#endif
#ifdef ZV_PICTURE_WORDS
        QFile words(QStringLiteral(ZV_PICTURE_WORDS));
        if (words.open(QIODevice::ReadOnly | QIODevice::Text)) {
            QTextStream in(&words);
            while (!in.atEnd()) {
                const QStringList f = in.readLine().split(QLatin1Char('\t'));
                const QStringList box = f.value(1).split(QLatin1Char(','));
                if (f.size() == 3 && box.size() == 4) {
                    byPath[f[0]].words.append(
                        {QRectF(box[0].toInt(), box[1].toInt(), box[2].toInt(), box[3].toInt()), f[2]});
                }
            }
        }
#endif
        for (auto it = byPath.begin(); it != byPath.end(); ++it) {
            QPixmap picture;
            if (!picture.load(it.key())) {
                continue;
            }
            it->path = it.key();
            m_loaded.append(picture);
            m_byKey.insert(picture.cacheKey(), it.value());
            m_byPixels.insert(pixelsKey(picture.toImage()), it.value());
            m_sizes.insert(sizeKey(picture.size()));
        }
    }
    static quint64 sizeKey(const QSize& size) { return (quint64(quint32(size.width())) << 32) | quint32(size.height()); }
    // A digest of the pixels (in one format) and the size.
    static QByteArray pixelsKey(const QImage& image)
    {
        const QImage same = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QCryptographicHash digest(QCryptographicHash::Md5);
        digest.addData(reinterpret_cast<const char*>(same.constBits()), int(same.sizeInBytes()));
        digest.addData(QByteArray::number(sizeKey(same.size())));
        return digest.result();
    }
    QHash<qint64, ZsoPictureInfo> m_byKey;
    QHash<QByteArray, ZsoPictureInfo> m_byPixels;
    QSet<quint64> m_sizes;
    QList<QPixmap> m_loaded;
};

// The letters' ink as the rasteriser puts it down, the text's pen at p: the
// font's tight bounding rectangle adds up its glyphs' boxes rounded outward
// and reaches a pixel or three past the last lit column, which would read
// as a cut where every letter shows whole.
QRectF zsoPixelInk(const QFont& font, const QString& text, const QPointF& p)
{
    const QRectF tight = QFontMetricsF(font).tightBoundingRect(text);
    if (tight.isEmpty()) {
        return tight.translated(p);
    }
    // Drawn into a picture with a margin round the tight box, at p's
    // fraction of a pixel.
    const int margin = 4;
    const QPointF fraction(p.x() - std::floor(p.x()), p.y() - std::floor(p.y()));
    const QRect area = tight.translated(fraction).toAlignedRect().adjusted(-margin, -margin, margin, margin);
    QImage picture(area.size(), QImage::Format_ARGB32_Premultiplied);
    // At the screen's resolution, as the font's metrics are: a font sized in
    // points takes as many pixels as on the screen.
    if (const QScreen* primary = QGuiApplication::primaryScreen()) {
        picture.setDotsPerMeterX(qRound(primary->logicalDotsPerInchX() / 0.0254));
        picture.setDotsPerMeterY(qRound(primary->logicalDotsPerInchY() / 0.0254));
    }
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(fraction - QPointF(area.topLeft()), text);
    }
    int left = picture.width();
    int right = -1;
    int top = picture.height();
    int bottom = -1;
    for (int y = 0; y < picture.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            if (qAlpha(line[x]) != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (right < 0) {
        return tight.translated(p);
    }
    // Back to the text's own coordinates: the picture's (0, 0) is the area's
    // corner, which lies at floor(p) + area's corner.
    const QPointF origin(std::floor(p.x()) + area.left(), std::floor(p.y()) + area.top());
    const QRectF lit(origin.x() + left, origin.y() + top, right - left + 1, bottom - top + 1);
    // Only ever narrower than the font's box: a run the text layout placed
    // otherwise than a plain drawing of its words (a fallback font's run in
    // a text view) keeps the font's box.
    const QRectF box = tight.translated(p);
    const QRectF both = lit & box;
    return both.isEmpty() ? box : both;
}

class ZsoRecorder : public QPaintEngine {
public:
    ZsoRecorder() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    Type type() const override { return QPaintEngine::User; }
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPath(const QPainterPath&) override {}
    void drawTextItem(const QPointF& p, const QTextItem& item) override
    {
        const QString text = item.text();
        if (text.trimmed().isEmpty()) {
            return;
        }
        // Blanks at the end carry no ink (a header padded for its sort mark).
        QString inked = text;
        while (!inked.isEmpty() && inked.back().isSpace()) {
            inked.chop(1);
        }
        const QRectF ink = zsoPixelInk(item.font(), inked, p);
        ZsoDrawn d;
        d.text = true;
        d.words = text;
        d.ink = transform().mapRect(ink);
        d.upright = std::abs(transform().m12()) < 1e-6;
        d.box = clipped(d.ink);
        d.font = item.font();
        const QPainter* drawing = painter();
        if (drawing != nullptr && drawing->hasClipping()) {
            d.hasClip = true;
            d.clip = transform().mapRect(drawing->clipBoundingRect());
        }
        // Kept even where nothing of it shows: a text drawn wholly outside
        // its box or widget is a finding of the fit check.
        drawn.push_back(d);
    }
    void drawPixmap(const QRectF& r, const QPixmap& pm, const QRectF& sr) override
    {
        notePicture(r, pm.toImage(), sr, pm.cacheKey());
    }
    void drawImage(const QRectF& r, const QImage& image, const QRectF& sr, Qt::ImageConversionFlags) override
    {
        notePicture(r, image, sr, 0);
    }
    void drawTiledPixmap(const QRectF& r, const QPixmap& pm, const QPointF&) override
    {
        notePicture(r, pm.toImage(), QRectF(QPointF(0, 0), pm.size()), pm.cacheKey());
    }

    std::vector<ZsoDrawn> drawn;

private:
    QTransform transform() const { return state != nullptr ? state->transform() : QTransform(); }
    // What the painter's clip leaves of rect (device coordinates).
    QRectF clipped(const QRectF& rect) const
    {
        const QPainter* p = painter();
        if (p == nullptr || !p->hasClipping()) {
            return rect;
        }
        return rect & transform().mapRect(p->clipBoundingRect());
    }
    void notePicture(const QRectF& r, const QImage& image, const QRectF& sr, qint64 key)
    {
        if (r.isEmpty() || image.isNull()) {
            return;
        }
        ZsoDrawn d;
        d.full = transform().mapRect(r);
        d.box = clipped(d.full);
        if (d.box.isEmpty()) {
            return;
        }
        const QRect source = sr.toAlignedRect() & image.rect();
        d.piece = source != image.rect();
        d.natural = !d.piece && d.full.size().toSize() == image.size();
        d.pixels = image.copy(source)
                       .scaled(d.full.toAlignedRect().size(), Qt::IgnoreAspectRatio, Qt::FastTransformation)
                       .convertToFormat(QImage::Format_ARGB32);
        const ZsoPictureInfo* info = key != 0 ? ZsoPictures::instance().find(key) : nullptr;
        if (info == nullptr) {
            info = ZsoPictures::instance().findPixels(image);
        }
        if (info != nullptr) {
            d.picture = info->path;
            d.family = info->family;
            // The words the picture carries, where the part drawn puts them.
            const qreal sx = sr.width() > 0 ? r.width() / sr.width() : 1.0;
            const qreal sy = sr.height() > 0 ? r.height() / sr.height() : 1.0;
            drawn.push_back(d);
            for (const auto& w : info->words) {
                const QRectF inSource = w.first & sr;
                if (inSource.isEmpty()) {
                    continue;
                }
                ZsoDrawn t;
                t.text = true;
                t.words = w.second;
                t.picture = info->path;
                t.box = clipped(transform().mapRect(QRectF(r.x() + (inSource.x() - sr.x()) * sx,
                                                           r.y() + (inSource.y() - sr.y()) * sy,
                                                           inSource.width() * sx, inSource.height() * sy)));
                if (!t.box.isEmpty()) {
                    drawn.push_back(t);
                }
            }
            return;
        }
        drawn.push_back(d);
    }
};

class ZsoRecordDevice : public QPaintDevice {
public:
    explicit ZsoRecordDevice(const QSize& size) : m_size(size) {}
    QPaintEngine* paintEngine() const override { return &m_engine; }
    std::vector<ZsoDrawn>& drawn() { return m_engine.drawn; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return m_size.width();
        case PdmHeight: return m_size.height();
        case PdmWidthMM: return m_size.width() * 254 / 960;
        case PdmHeightMM: return m_size.height() * 254 / 960;
        case PdmNumColors: return 0x7fffffff;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    QSize m_size;
    mutable ZsoRecorder m_engine;
};

// The widgets of window in painting order: a parent before its children,
// siblings in their stacking order.
void zsoPaintOrder(QWidget* w, QWidget* window, QList<QWidget*>* out)
{
    out->append(w);
    for (QObject* o : w->children()) {
        auto* child = qobject_cast<QWidget*>(o);
        if (child != nullptr && !child->isWindow() && !child->isHidden()) {
            zsoPaintOrder(child, window, out);
        }
    }
}

bool zsoIsFadePicture(const QString& path)
{
    const QString p = path.toLower();
    return p.contains(QLatin1String("mask")) || p.contains(QLatin1String("shadow")) ||
           p.contains(QLatin1String("shade"));
}

// Pixels of a picture with more than a trace of cover inside rect.
int zsoCoveredPixels(const ZsoDrawn& picture, const QRectF& rect)
{
    const QRect pictureRect = picture.full.toAlignedRect();
    const QRect overlap = rect.toAlignedRect() & picture.box.toAlignedRect();
    int covered = 0;
    for (int y = overlap.top(); y <= overlap.bottom(); ++y) {
        for (int x = overlap.left(); x <= overlap.right(); ++x) {
            const QPoint at(x - pictureRect.x(), y - pictureRect.y());
            if (picture.pixels.valid(at) && qAlpha(picture.pixels.pixel(at)) > 40) {
                ++covered;
            }
        }
    }
    return covered;
}

// A picture that shows a sign (an icon, a channel's icon) rather than a
// ground: listed as such, or a small picture the list does not know, drawn
// whole (a corner or an edge of a stretched ground is a piece of a ground).
bool zsoIsSign(const ZsoDrawn& picture)
{
    if (!picture.family.isEmpty()) {
        return picture.family == QLatin1String("icon") || picture.family == QLatin1String("chicon");
    }
    return picture.picture.isEmpty() && !picture.piece && picture.box.width() <= 48 && picture.box.height() <= 48;
}

// A picture that a widget lays as its own face (it fills the widget) under
// a text the same widget writes on it: the widget's own design, as a key's
// word on its key face, not one thing covering another.
bool zsoIsOwnGround(const ZsoDrawn& picture, const ZsoDrawn& text)
{
    if (picture.widget == nullptr || picture.widget != text.widget) {
        return false;
    }
    const QRectF face = picture.full & picture.widgetRect;
    return face.width() * face.height() >= 0.8 * picture.widgetRect.width() * picture.widgetRect.height();
}

QString zsoDrawnName(const ZsoDrawn& d)
{
    QString name = QStringLiteral("\"%1\"").arg(d.words.left(40));
    if (!d.text) {
        name = d.picture.isEmpty() ? QStringLiteral("a picture") : d.picture;
    }
    if (!d.picture.isEmpty() && d.text) {
        name += QLatin1String(" (in ") + d.picture + QLatin1Char(')');
    }
    return name + QLatin1String(" of ") + zsoName(d.widget) + QLatin1Char(' ') + zsoRect(d.box.toAlignedRect());
}

// True when w or a parent up to its view scrolls its text through its
// width (a marquee): its letters leave its box by design.
bool zsoScrollsText(const QWidget* w)
{
    for (const QWidget* p = w; p != nullptr; p = p->parentWidget()) {
        if (p->property("marquee").toBool()) {
            return true;
        }
        if (qobject_cast<const UIWidgets::View*>(p) != nullptr) {
            break;
        }
    }
    return false;
}

// The elision mark a text ends in ("..", or Qt's "…"); 0 for none.
int zsoElisionMark(const QString& words)
{
    QString t = words;
    while (!t.isEmpty() && t.back().isSpace()) {
        t.chop(1);
    }
    if (t.endsWith(QChar(0x2026))) {
        return 1;
    }
    return t.endsWith(QLatin1String("..")) && !t.endsWith(QLatin1String("...")) ? 2 : 0;
}

// The whole text that an item view (or its header) shows, elided, at the
// given point of the window: the model's text of the cell or section there;
// empty where w is no view's viewport or header. cell takes the cell's (or
// section's) rectangle in window coordinates.
QString zsoViewText(const QWidget* w, const QPointF& at, QRectF* cell)
{
    const QPoint inWindow = at.toPoint();
    const auto* header = qobject_cast<const QHeaderView*>(w);
    if (header == nullptr) {
        header = qobject_cast<const QHeaderView*>(w->parentWidget());
    }
    if (header != nullptr) {
        const QWidget* port = header->viewport();
        const QPoint p = port->mapFrom(w->window(), inWindow);
        const int along = header->orientation() == Qt::Horizontal ? p.x() : p.y();
        const int logical = header->logicalIndexAt(along);
        if (logical < 0 || header->model() == nullptr) {
            return QString();
        }
        const int start = header->sectionViewportPosition(logical);
        const int size = header->sectionSize(logical);
        const QRect section = header->orientation() == Qt::Horizontal ? QRect(start, 0, size, port->height())
                                                                       : QRect(0, start, port->width(), size);
        QRect label = section;
        if (header->orientation() == Qt::Horizontal && header->isSortIndicatorShown() &&
            header->sortIndicatorSection() == logical) {
            // The sort mark beside the text takes room of its own.
            label.setRight(label.right() - header->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header) -
                           header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header));
        }
        *cell = QRectF(QRect(port->mapTo(w->window(), label.topLeft()), label.size()));
        return header->model()->headerData(logical, header->orientation(), Qt::DisplayRole).toString();
    }
    auto* view = qobject_cast<const QAbstractItemView*>(w->parentWidget());
    if (view == nullptr || view->viewport() != w || view->model() == nullptr) {
        return QString();
    }
    const QPoint p = w->mapFrom(w->window(), inWindow);
    const QModelIndex index = view->indexAt(p);
    if (!index.isValid()) {
        return QString();
    }
    const QRect r = view->visualRect(index);
    *cell = QRectF(QRect(w->mapTo(w->window(), r.topLeft()), r.size()));
    return index.data(Qt::DisplayRole).toString();
}

// The fit check of the texts the widgets write (labels and code alike), each
// laid against the box it is drawn in: its letters cut by that box (the clip
// Qt's drawText sets when a text does not fit its rectangle, or one the code
// set), its letters past the edge of its own widget (or wholly outside it),
// and an elided text where its box could hold more of it (the whole text of
// an item view's cell, or room for more letters before the box's end or the
// next thing its widget draws on that line). Widgets already told "cut" by
// the label check are not told again.
void zsoCheckFit(const std::vector<ZsoDrawn>& fitted, const std::vector<ZsoDrawn>& drawn,
                 const std::function<void(const QString&)>& note, const QSet<const QWidget*>& told)
{
    QSet<QString> seen;
    const auto once = [&seen, &note](const ZsoDrawn& d, const QString& line) {
        const QString key = QString::number(quintptr(d.widget)) + QLatin1Char('|') + d.words;
        if (!seen.contains(key)) {
            seen.insert(key);
            note(line);
        }
    };
    for (const ZsoDrawn& d : fitted) {
        if (d.widget == nullptr || d.ink.isEmpty() || zsoScrollsText(d.widget)) {
            continue;
        }
        const QRectF widget = d.widgetRect;
        const QRectF box = d.hasClip ? (d.clip & widget) : widget;
        const QString what = QStringLiteral("\"%1\" of %2 %3")
                                 .arg(d.words.left(40).trimmed(), zsoName(d.widget), zsoRect(widget.toAlignedRect()));
        const QSize needs = d.ink.toAlignedRect().size();
        // A pixel of a letter's anti-aliased rim is not a cut (a line as
        // thin as "_" keeps its own height).
        const qreal dx = d.ink.width() > 2 ? 1.0 : 0.0;
        const qreal dy = d.ink.height() > 2 ? 1.0 : 0.0;
        const QRectF inner = d.ink.adjusted(dx, dy, -dx, -dy);
        // A field that scrolls its text (a line edit), and the rows and
        // columns of a scrolled view that its edge cuts, show part of a text
        // by design; a cell's or section's own box still counts.
        if (qobject_cast<const QLineEdit*>(d.widget) != nullptr) {
            continue;
        }
        const auto* area = qobject_cast<const QAbstractScrollArea*>(d.widget->parentWidget());
        const bool scrolled = area != nullptr && area->viewport() == d.widget;
        if (scrolled && !(d.hasClip && !d.clip.contains(inner))) {
            // Only the view's edge cuts it, if anything: a scroll position.
        } else if (!inner.intersects(widget)) {
            once(d, QStringLiteral("outside its widget: %1, drawn at %2").arg(what, zsoRect(d.ink.toAlignedRect())));
            continue;
        } else if (!box.contains(inner)) {
            // Cut by the box it was drawn into (and told so by the label
            // check already, for a label), or by its widget's edge where no
            // box of its own cut it first.
            if (!told.contains(d.widget)) {
                const bool byWidget = !widget.contains(inner) && (!d.hasClip || d.clip.contains(inner));
                once(d, QStringLiteral("%1: %2 needs %3x%4 at %5, %6 %7")
                            .arg(byWidget ? QStringLiteral("past its widget") : QStringLiteral("cut"), what)
                            .arg(needs.width())
                            .arg(needs.height())
                            .arg(zsoRect(d.ink.toAlignedRect()),
                                 byWidget ? QStringLiteral("its widget") : QStringLiteral("its box"),
                                 zsoRect(box.toAlignedRect())));
            }
            continue;
        }
        // Letters from one end of the box to the other along the line: the
        // text fits only by the box's last pixel, with no margin (or Qt cut
        // its rim).
        // Counted where the text was laid into a box of its own inside its
        // widget (a column, a plate's line: the clip its drawing set is
        // narrower than the widget along the line), or where the rim of its
        // letters already reaches past the box. A label's letters spanning
        // the label's own rectangle, every pixel of them inside, are drawn
        // whole: that rectangle shows no edge of its own.
        const bool fills = d.upright ? d.ink.left() <= box.left() + 1 && d.ink.right() >= box.right() - 1
                                     : d.ink.top() <= box.top() + 1 && d.ink.bottom() >= box.bottom() - 1;
        const bool ownBox = d.hasClip && (d.upright ? d.clip.left() > widget.left() + 0.5 ||
                                                          d.clip.right() < widget.right() - 0.5
                                                    : d.clip.top() > widget.top() + 0.5 ||
                                                          d.clip.bottom() < widget.bottom() - 0.5);
        const bool rimPast = !box.contains(d.ink);
        if (fills && (ownBox || rimPast) && std::max(d.ink.width(), d.ink.height()) >= 8) {
            once(d, QStringLiteral("fills its box: %1 needs %2x%3 at %4, %5 %6")
                        .arg(what)
                        .arg(needs.width())
                        .arg(needs.height())
                        .arg(zsoRect(d.ink.toAlignedRect()),
                             d.hasClip ? QStringLiteral("its box") : QStringLiteral("its widget"),
                             zsoRect(box.toAlignedRect())));
            continue;
        }
        // A key's word beside the key its own picture draws (a key drawn
        // from its picture's corner and the word centred in the widget).
        int onKey = 0;
        bool keyed = false;
        // A key drawn whole at its own size makes the check; its face may
        // also come in pieces (a stretched face under a shine drawn whole),
        // and the word on any of them is on its key.
        for (const ZsoDrawn& other : drawn) {
            if (other.text || zsoIsSign(other)) {
                continue;
            }
            if (other.widget == d.widget) {
                keyed = keyed || (other.natural && other.family == QLatin1String("button"));
            }
            // Its own key's face, or a key's face drawn under it by the
            // widget that holds it (a strip drawing its keys' faces).
            if (other.widget == d.widget || other.family == QLatin1String("button")) {
                onKey = std::max(onKey, zsoCoveredPixels(other, d.ink));
            }
        }
        // Counted on what the window shows of the word (a strip scrolled
        // half out of its row shows part of its key and word).
        const QRect shownWord = d.shownInk.toAlignedRect();
        const int inkArea = shownWord.width() * shownWord.height();
        if (keyed && !d.shownInk.isEmpty() && onKey * 2 < inkArea) {
            once(d, QStringLiteral("off its key: %1 at %2 lies beside the key its picture draws")
                        .arg(what, zsoRect(d.ink.toAlignedRect())));
            continue;
        }
        if (zsoElisionMark(d.words) == 0) {
            continue;
        }
        const QFontMetricsF metrics(d.font);
        QRectF cell;
        const QString whole = zsoViewText(d.widget, d.ink.center(), &cell);
        if (!whole.isEmpty() && zsoElisionMark(whole) == 0) {
            // The view's own margin after the text (the style's focus frame).
            const qreal room = cell.right() - d.ink.left() - 3;
            const qreal wants = metrics.horizontalAdvance(whole);
            if (wants <= room) {
                once(d, QStringLiteral("elided with room: %1 shows \"%2\" (%3 px) in %4 px")
                            .arg(what, whole.left(40))
                            .arg(qRound(wants))
                            .arg(qRound(room)));
            }
            continue;
        }
        // Anything else: the room after the text up to the end of its box or
        // the next thing its widget draws beside it on that line.
        qreal end = box.right();
        for (const ZsoDrawn& other : drawn) {
            if (other.widget != d.widget || other.box.left() < d.ink.right() - 1 ||
                other.box.bottom() <= d.ink.top() || other.box.top() >= d.ink.bottom()) {
                continue;
            }
            end = std::min(end, other.box.left());
        }
        const qreal free = end - d.ink.right();
        const qreal letters = 2 * metrics.horizontalAdvance(QLatin1Char('M'));
        if (free >= letters) {
            once(d, QStringLiteral("elided with room: %1 leaves %2 px free after it")
                        .arg(what)
                        .arg(qRound(free)));
        }
    }
}

// The texts and pictures of the window, and what lies over what. The texts
// drawn (a picture's words too) are added to texts.
void zsoCheckDrawn(QWidget* window, const std::function<void(const QString&)>& note,
                   std::vector<ZsoShownText>* texts, const QSet<const QWidget*>& told)
{
    std::vector<ZsoDrawn> fitted;  // the texts the widgets write, for the fit check
    QList<QWidget*> widgets;
    zsoPaintOrder(window, window, &widgets);
    // A widget's painting may end another widget (a view closed by what it
    // paints): each is checked only while it lives.
    QList<QPointer<QWidget>> order;
    for (QWidget* w : widgets) {
        order.append(QPointer<QWidget>(w));
    }
    std::vector<ZsoDrawn> drawn;
    for (const QPointer<QWidget>& alive : order) {
        QWidget* w = alive.data();
        // Gone, or moved out of the window (a pop-up handed to a view of
        // its own) by what was painted before it.
        if (w == nullptr || (w != window && !window->isAncestorOf(w))) {
            continue;
        }
        const QRect shown = zsoVisibleRect(w, window);
        if (shown.isEmpty() || !zsoShown(w, window)) {
            continue;
        }
        // A graphics view paints its scene, whose widgets are checked in
        // their own window.
        if (qobject_cast<QGraphicsView*>(w->parentWidget()) != nullptr ||
            qobject_cast<QGraphicsView*>(w) != nullptr) {
            continue;
        }
        if (zsoInPaint(w)) {
            continue;
        }
        ZsoRecordDevice device(w->size());
        w->render(&device, QPoint(), QRegion(), QWidget::RenderFlags());
        const QPoint origin = w->mapTo(window, QPoint(0, 0));
        // A framework widget with nothing of its own to paint shows its
        // name as a placeholder: no text of the screen.
        const bool placeholder = qobject_cast<UIWidgets::PAWidget*>(w) != nullptr;
        for (ZsoDrawn& d : device.drawn()) {
            if (placeholder && d.text && d.picture.isEmpty() && !w->objectName().isEmpty() &&
                d.words == w->objectName()) {
                continue;
            }
            d.box.translate(origin);
            d.full.translate(origin);
            d.ink.translate(origin);
            d.clip.translate(origin);
            d.widget = w;
            d.widgetRect = QRectF(QRect(origin, w->size()));
            if (d.text && d.picture.isEmpty()) {
                d.shownInk = d.ink & QRectF(shown);
                fitted.push_back(d);
            }
            // Nothing shows outside the widget (and its parents).
            d.box &= QRectF(shown);
            if (d.box.isEmpty()) {
                continue;
            }
            d.order = int(drawn.size());
            drawn.push_back(d);
        }
    }
    // What a widget ended later in the round is no longer on screen.
    QSet<const QWidget*> gone;
    for (int i = 0; i < order.size(); ++i) {
        if (order[i].isNull() || (order[i] != window && !window->isAncestorOf(order[i]))) {
            gone.insert(widgets[i]);
        }
    }
    drawn.erase(std::remove_if(drawn.begin(), drawn.end(),
                               [&gone](const ZsoDrawn& d) { return gone.contains(d.widget); }),
                drawn.end());
    fitted.erase(std::remove_if(fitted.begin(), fitted.end(),
                                [&gone](const ZsoDrawn& d) { return gone.contains(d.widget); }),
                 fitted.end());
    zsoCheckFit(fitted, drawn, note, told);
    for (const ZsoDrawn& d : drawn) {
        if (d.text) {
            texts->push_back({d.box.toAlignedRect(), d.widget, zsoDrawnName(d)});
        }
    }
    // One finding for each pair of things drawn (the pieces of a stretched
    // picture count as one).
    QSet<QString> seen;
    const auto once = [&seen, &note](const QString& kind, const ZsoDrawn& a, const ZsoDrawn& b, const QString& line) {
        const QString key = kind + QString::number(quintptr(a.widget)) + a.words + a.picture +
                            QString::number(quintptr(b.widget)) + b.words + b.picture;
        if (!seen.contains(key)) {
            seen.insert(key);
            note(line);
        }
    };
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        const ZsoDrawn& below = drawn[i];
        for (std::size_t j = i + 1; j < drawn.size(); ++j) {
            const ZsoDrawn& above = drawn[j];
            // Over a pop-up or another layer's view, anything may lie.
            const QWidget* popup = zsoPopupOf(above.widget);
            if (popup != nullptr && !popup->isAncestorOf(below.widget) && popup != below.widget) {
                continue;
            }
            const QWidget* view = zsoViewOf(above.widget);
            if (view != nullptr && view != zsoViewOf(below.widget) && !view->isAncestorOf(below.widget)) {
                continue;
            }
            const QRectF overlap = below.box & above.box;
            if (overlap.width() < 2 || overlap.height() < 2) {
                continue;
            }
            if (below.text && above.text) {
                // A text drawn again a pixel or two aside is its own shadow.
                const QPointF shift = above.box.topLeft() - below.box.topLeft();
                if (below.words == above.words && std::abs(shift.x()) <= 2 && std::abs(shift.y()) <= 2) {
                    continue;
                }
                // One line that Qt draws in runs of two fonts (Latin, then
                // Japanese from a fallback font) leaves runs side by side
                // whose letter boxes meet at the seam: no text lies over
                // another there.
                if (below.widget == above.widget && overlap.width() <= 4 &&
                    (std::abs(above.box.left() - below.box.right()) <= 4 ||
                     std::abs(below.box.left() - above.box.right()) <= 4)) {
                    continue;
                }
                once(QStringLiteral("tt"), below, above,
                     QStringLiteral("text over text: %1 under %2").arg(zsoDrawnName(below), zsoDrawnName(above)));
            } else if (below.text && !above.text && !zsoIsFadePicture(above.picture) && !zsoIsFade(above.widget)) {
                // (A fade over the end of a scrolling row lies over what
                // scrolls under it by design, as for the labels.)
                if (zsoCoveredPixels(above, below.box) >= 4) {
                    once(QStringLiteral("pt"), below, above,
                         QStringLiteral("picture over text: %1 under %2").arg(zsoDrawnName(below), zsoDrawnName(above)));
                }
            } else if (!below.text && above.text && above.picture.isEmpty() && zsoIsSign(below) &&
                       !zsoIsOwnGround(below, above) && (below.widget != above.widget || !below.family.isEmpty())) {
                // Under a text a widget writes itself, only a listed sign
                // counts: a picture the list does not know, painted by the
                // same widget, is its own face, knob or mark (a pan's value
                // over its dial), drawn as its design puts them.
                if (zsoCoveredPixels(below, above.box) >= 4) {
                    once(QStringLiteral("tp"), below, above,
                         QStringLiteral("text over picture: %1 over %2").arg(zsoDrawnName(above), zsoDrawnName(below)));
                }
            }
        }
    }
}

// A pop-up that dims what lies under it: its own painting (without its
// children) darkens nearly all of its area, as a drop-down that waits for a
// choice or a touch outside does.
bool zsoDims(QWidget* popup, QHash<QWidget*, QImage>& pixels)
{
    const QImage& own = zsoOwnPixels(popup, pixels);
    if (own.isNull()) {
        return false;
    }
    int samples = 0;
    int dark = 0;
    const int stepX = std::max(1, own.width() / 16);
    const int stepY = std::max(1, own.height() / 16);
    for (int y = stepY / 2; y < own.height(); y += stepY) {
        for (int x = stepX / 2; x < own.width(); x += stepX) {
            ++samples;
            dark += qAlpha(own.pixel(x, y)) >= 128 ? 1 : 0;
        }
    }
    return samples > 0 && dark * 10 >= samples * 9;
}

// A pop-up that leaves the screen behind it usable (no dimming) lying over
// a key of another view.
void zsoCheckPopups(QWidget* window, const QList<QWidget*>& all, const std::function<void(const QString&)>& note,
                    QHash<QWidget*, QImage>& pixels)
{
    for (QWidget* popup : all) {
        const bool local = qobject_cast<UIWidgets::LocalPopup*>(popup) != nullptr;
        const bool toast = popup->property("toast").toBool();
        if (!local && !toast) {
            continue;
        }
        // A pop-up that dims (or covers) the whole screen stands for a modal
        // question: the keys under it are meant to wait.
        const QRect popupRect = zsoVisibleRect(popup, window);
        if (popupRect.contains(window->rect()) || popup->property("dims").toBool() || zsoDims(popup, pixels)) {
            continue;
        }
        for (QWidget* w : all) {
            auto* key = qobject_cast<UIWidgets::PAButton*>(w);
            if (key == nullptr || !key->isEnabled() || popup->isAncestorOf(key) || key->isAncestorOf(popup) ||
                !zsoPaintedAfter(key, popup)) {
                continue;
            }
            const QRect keyRect = zsoVisibleRect(key, window);
            const QRect overlap = keyRect & popupRect;
            if (overlap.isEmpty() || keyRect.width() < 8 || keyRect.height() < 8 || zsoInPaint(popup)) {
                continue;
            }
            // The pop-up's own pixels and those of its children.
            QImage image(popup->size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            popup->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
            const QPoint origin = popup->mapTo(window, QPoint(0, 0));
            int covered = 0;
            for (int y = overlap.top(); y <= overlap.bottom(); ++y) {
                for (int x = overlap.left(); x <= overlap.right(); ++x) {
                    covered += qAlpha(image.pixel(x - origin.x(), y - origin.y())) > 40 ? 1 : 0;
                }
            }
            if (covered * 5 >= keyRect.width() * keyRect.height()) {
                note(QStringLiteral("pop-up over key: %1 %2 under %3 %4")
                         .arg(zsoName(key), zsoRect(keyRect), zsoName(popup), zsoRect(popupRect)));
            }
        }
    }
}

// The view of a layer (a view inside no other view) or the outermost pop-up
// that w lies in; null outside any.
const QWidget* zsoOverlayOf(const QWidget* w)
{
    const QWidget* found = nullptr;
    for (const QWidget* p = w; p != nullptr; p = p->parentWidget()) {
        if (qobject_cast<const UIWidgets::View*>(p) != nullptr ||
            qobject_cast<const UIWidgets::LocalPopup*>(p) != nullptr) {
            found = p;
        }
    }
    return found;
}

// Texts that a view of another layer or a pop-up cuts: it lies over part of
// the text's letters and leaves the rest in sight, so the user reads half a
// word (a notice strip over the lower half of a key's name). What such an
// overlay covers whole, or leaves alone, is its design. Overlays that stand
// for a modal question (they cover the whole window or dim what lies under
// them) are left out, as for the keys they cover.
void zsoCheckHalfCovered(QWidget* window, const QList<QWidget*>& all, const std::vector<ZsoShownText>& texts,
                         const std::function<void(const QString&)>& note, QHash<QWidget*, QImage>& pixels)
{
    for (QWidget* overlay : all) {
        if (overlay == window || zsoOverlayOf(overlay) != overlay || zsoInPaint(overlay)) {
            continue;
        }
        const QRect overlayRect = zsoVisibleRect(overlay, window);
        if (overlayRect.isEmpty() || overlayRect.contains(window->rect())) {
            continue;
        }
        const bool popup = qobject_cast<UIWidgets::LocalPopup*>(overlay) != nullptr;
        if (popup && !overlay->property("toast").toBool() &&
            (overlay->property("dims").toBool() || zsoDims(overlay, pixels))) {
            continue;
        }
        QImage image;
        const QPoint origin = overlay->mapTo(window, QPoint(0, 0));
        // One finding per widget (a label's text is also among the texts
        // drawn).
        QSet<const QWidget*> told;
        for (const ZsoShownText& text : texts) {
            if (text.widget == nullptr || told.contains(text.widget) || overlay == text.widget ||
                overlay->isAncestorOf(text.widget) || !zsoPaintedAfter(text.widget, overlay)) {
                continue;
            }
            const QRect overlap = text.rect & overlayRect;
            if (overlap.isEmpty()) {
                continue;
            }
            if (image.isNull()) {
                // The overlay's pixels with its children's; not while one of
                // them is being painted (rendering it would break that paint).
                const QList<QWidget*> inside = overlay->findChildren<QWidget*>();
                if (std::any_of(inside.begin(), inside.end(), [](const QWidget* c) { return zsoInPaint(c); })) {
                    break;
                }
                image = QImage(overlay->size(), QImage::Format_ARGB32_Premultiplied);
                image.fill(Qt::transparent);
                overlay->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
            }
            int covered = 0;
            for (int y = overlap.top(); y <= overlap.bottom(); ++y) {
                for (int x = overlap.left(); x <= overlap.right(); ++x) {
                    covered += qAlpha(image.pixel(x - origin.x(), y - origin.y())) > 40 ? 1 : 0;
                }
            }
            // Half covered: more than a trace of its letters hidden, and more
            // than a trace still in sight.
            const int area = text.rect.width() * text.rect.height();
            const int open = area - covered;
            if (covered >= 4 && open * 10 >= area && open >= 4) {
                told.insert(text.widget);
                note(QStringLiteral("half covered: %1 under %2 %3, %4 of %5 px hidden")
                         .arg(text.name, zsoName(overlay), zsoRect(overlayRect))
                         .arg(covered)
                         .arg(area));
            }
        }
    }
}

// The windows that the graphics views under window show through proxies
// (a program that hosts a screen in a scaled view embeds the screen's
// window in the view's scene): shown in a view that shows, in the views'
// order and then the scene's.
QList<QWidget*> zsoEmbeddedWindows(QWidget* window)
{
    QList<QWidget*> embedded;
    for (QGraphicsView* view : window->findChildren<QGraphicsView*>()) {
        if (!zsoShown(view, window) || view->window() != window || view->scene() == nullptr) {
            continue;
        }
        for (QGraphicsItem* item : view->scene()->items(Qt::AscendingOrder)) {
            if (!item->isWidget() || !item->isVisible()) {
                continue;
            }
            auto* proxy = qobject_cast<QGraphicsProxyWidget*>(static_cast<QGraphicsWidget*>(item));
            QWidget* shown = proxy != nullptr ? proxy->widget() : nullptr;
            if (shown != nullptr && !shown->isHidden() && !shown->size().isEmpty() && !embedded.contains(shown)) {
                embedded << shown;
            }
        }
    }
    return embedded;
}

// The window that shows w's window: the window of the graphics view whose
// scene holds the proxy that embeds it (followed out through proxies inside
// proxies), or w's window itself.
QWidget* zsoHostWindow(QWidget* w)
{
    QWidget* window = w->window();
    for (int depth = 0; depth < 8; ++depth) {
        const QGraphicsProxyWidget* proxy = window->graphicsProxyWidget();
        const QGraphicsScene* scene = proxy != nullptr ? proxy->scene() : nullptr;
        if (scene == nullptr || scene->views().isEmpty()) {
            break;
        }
        window = scene->views().first()->window();
    }
    return window;
}

}  // namespace

QStringList ZgSceneOverlaps::check(QWidget* window, QSet<QString>* labels)
{
    QStringList findings;
    const auto note = [&findings](const QString& line) {
        if (!findings.contains(line)) {
            findings << line;
        }
    };
    QHash<QWidget*, QImage> pixels;
    std::vector<ZsoShownText> texts;
    QSet<const QWidget*> cutLabels;
    QList<QWidget*> all;
    all << window;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (zsoShown(w, window) && !w->isWindow()) {
            all << w;
        }
    }
    const QString where = zsoName(window);
    for (QWidget* label : all) {
        ZsoText text;
        if (!zsoTextOf(label, &text)) {
            continue;
        }
        const QRect shown = zsoVisibleRect(label, window);
        if (shown.isEmpty()) {
            continue;
        }
        const QPoint origin = label->mapTo(window, QPoint(0, 0));
        const QString id = QStringLiteral("\"%1\" (%2 %3 in %4)")
                               .arg(text.text.left(40).replace(QLatin1Char('\n'), QLatin1Char(' ')),
                                    zsoName(label), zsoRect(QRect(origin, label->size())), where);
        if (labels != nullptr) {
            labels->insert(id);
        }
        // A label cuts its text when the letters leave its own room; a
        // label that a scrolled area shows only in part is not cut.
        const QRect needed = text.needed.translated(origin);
        const QRect room = text.room.translated(origin);
        if (!room.contains(needed)) {
            cutLabels.insert(label);
            note(QStringLiteral("cut: %1 needs %2x%3, has %4x%5")
                     .arg(id)
                     .arg(text.needed.width())
                     .arg(text.needed.height())
                     .arg(room.width())
                     .arg(room.height()));
        }
        const QRect textRect = needed & room & shown;
        if (!textRect.isEmpty()) {
            texts.push_back({textRect, label, id});
        }
        for (QWidget* other : all) {
            // Fades over the ends of a scrolling strip or list (pictures
            // named "mask", "shadow" or "shade") are meant to lie over what scrolls
            // under them, and pop-ups and the views of other layers over
            // everything below them.
            if (other == label || !zsoPaintedAfter(label, other) || zsoIsFade(other)) {
                continue;
            }
            const QWidget* otherPopup = zsoPopupOf(other);
            if (otherPopup != nullptr && !otherPopup->isAncestorOf(label)) {
                continue;
            }
            const QWidget* otherView = zsoViewOf(other);
            if (otherView != nullptr && otherView != zsoViewOf(label) && !otherView->isAncestorOf(label)) {
                continue;
            }
            const QRect overlap = textRect & zsoVisibleRect(other, window);
            if (overlap.isEmpty()) {
                continue;
            }
            const QImage& own = zsoOwnPixels(other, pixels);
            if (own.isNull()) {
                continue;
            }
            const QPoint otherOrigin = other->mapTo(window, QPoint(0, 0));
            int covered = 0;
            for (int y = overlap.top(); y <= overlap.bottom(); ++y) {
                for (int x = overlap.left(); x <= overlap.right(); ++x) {
                    covered += qAlpha(own.pixel(x - otherOrigin.x(), y - otherOrigin.y())) > 40 ? 1 : 0;
                }
            }
            // A few pixels of a neighbour's anti-aliased rim are not a cover.
            if (covered >= 4) {
                note(QStringLiteral("overlap: %1 under %2 %3, %4 px")
                         .arg(id, zsoName(other), zsoRect(QRect(otherOrigin, other->size())))
                         .arg(covered));
            }
        }
    }
    zsoCheckDrawn(window, note, &texts, cutLabels);
    // The widgets as they stand after the painting of that check.
    QList<QWidget*> shown;
    shown << window;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (zsoShown(w, window) && !w->isWindow()) {
            shown << w;
        }
    }
    zsoCheckPopups(window, shown, note, pixels);
    zsoCheckHalfCovered(window, shown, texts, note, pixels);
    // A screen's window that a graphics view shows (scaled, through a
    // proxy) is no child of the view: it is checked as a window of its own,
    // in its own coordinates, its findings named after it.
    // (A window met again inside itself is not followed.)
    static int depth = 0;
    if (depth < 4) {
        ++depth;
        for (QWidget* embedded : zsoEmbeddedWindows(window)) {
            if (embedded == window) {
                continue;
            }
            for (const QString& line : check(embedded, labels)) {
                note(line);
            }
        }
        --depth;
    }
    return findings;
}

namespace {

class ZsoChecker : public QObject {
public:
    explicit ZsoChecker(QString report, QString scene)
        : QObject(QCoreApplication::instance()), m_report(std::move(report)), m_scene(std::move(scene))
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_busy && watched->isWidgetType()) {
            // A window shown through a graphics view is checked with the
            // window that hosts the view.
            QWidget* window = zsoHostWindow(static_cast<QWidget*>(watched));
            if (!m_checked.contains(window)) {
                m_checked.insert(window);
                (void)connect(window, &QObject::destroyed, this, [this, window] {
                    m_checked.remove(window);
                    m_entryOf.remove(window);
                });
                if (!m_clearPending) {
                    m_clearPending = true;
                    QTimer::singleShot(0, this, [this] {
                        m_checked.clear();
                        m_clearPending = false;
                    });
                }
                m_busy = true;
                auto found = m_entryOf.find(window);
                if (found == m_entryOf.end()) {
                    m_entries.push_back(Entry());
                    found = m_entryOf.insert(window, m_entries.size() - 1);
                }
                Entry& entry = m_entries[*found];
                entry = Entry();
                entry.findings = ZgSceneOverlaps::check(window, &entry.labels);
                m_busy = false;
                writeReport();
            }
        }
        return QObject::eventFilter(watched, event);
    }

    // Each window's findings are those of its last check (its state when
    // it was last painted, as the scene grabs it), kept after it closes.
    void writeReport() const
    {
        QFile file(m_report);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
            return;
        }
        QSet<QString> labels;
        QStringList findings;
        for (const Entry& e : m_entries) {
            labels.unite(e.labels);
            for (const QString& line : e.findings) {
                if (!findings.contains(line)) {
                    findings << line;
                }
            }
        }
        QTextStream out(&file);
        out << m_scene << ": " << labels.size() << " labels checked, " << findings.size() << " findings\n";
        for (const QString& line : findings) {
            out << "  " << line << '\n';
        }
    }

private:
    struct Entry {
        QSet<QString> labels;
        QStringList findings;
    };


    QString m_report;
    QString m_scene;
    bool m_busy = false;
    bool m_clearPending = false;
    QSet<QWidget*> m_checked;
    QHash<QWidget*, int> m_entryOf;  // open windows
    QVector<Entry> m_entries;        // every window checked
};

void zsoInstall()
{
    const QString report = qEnvironmentVariable("ZV_OVERLAP_REPORT");
    if (report.isEmpty() || qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        return;
    }
    QString scene = qEnvironmentVariable("ZV_OVERLAP_SCENE");
    if (scene.isEmpty()) {
        scene = QCoreApplication::applicationName();
    }
    auto* checker = new ZsoChecker(report, scene);
    QCoreApplication::instance()->installEventFilter(checker);
    // Widgets that keep their painting in a picture paint straight away, so
    // that what they draw is seen text by text.
    UIWidgets::setPaintCachesEnabled(false);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(zsoInstall)
