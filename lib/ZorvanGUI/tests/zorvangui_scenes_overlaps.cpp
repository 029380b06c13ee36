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
// Labels are the framework's labels and buttons with a word, and Qt's
// labels. A label that scrolls its text (a marquee, property "marquee"
// true) is not cut across its width, only up and down. Which widgets draw over a text is decided on their own pixels: each is
// rendered alone (without its children) into a transparent picture, so a
// transparent container or an empty frame covers nothing.
#include "zorvangui_scenes_overlaps.h"

#include "gui_PAButton.h"
#include "gui_PALabel.h"
#include "gui_View.h"
#include "gui_Painting.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QFontMetrics>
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

#include <algorithm>
#include <functional>

namespace {

// A text shown by a widget: the rectangle its letters take (in the widget)
// and the rectangle it may use.
struct ZsoText {
    QString text;
    QRect needed;
    QRect room;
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

// The part of w that can show on root: its rectangle cut by every parent's.
QRect zsoVisibleRect(const QWidget* w, const QWidget* root)
{
    QRect r(w->mapTo(root, QPoint(0, 0)), w->size());
    for (const QWidget* p = w->parentWidget(); p != nullptr; p = p->parentWidget()) {
        r &= QRect(p->mapTo(root, QPoint(0, 0)), p->size());
        if (p == root) {
            break;
        }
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

// The pixels w paints itself, without its children; null for a widget of
// no size. Kept in the cache for one check.
const QImage& zsoOwnPixels(QWidget* w, QHash<QWidget*, QImage>& cache)
{
    auto it = cache.find(w);
    if (it != cache.end()) {
        return *it;
    }
    QImage image;
    if (!w->size().isEmpty()) {
        image = QImage(w->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        w->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    }
    return *cache.insert(w, image);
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
            note(QStringLiteral("cut: %1 needs %2x%3, has %4x%5")
                     .arg(id)
                     .arg(text.needed.width())
                     .arg(text.needed.height())
                     .arg(room.width())
                     .arg(room.height()));
        }
        const QRect textRect = needed & room & shown;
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
            QWidget* window = static_cast<QWidget*>(watched)->window();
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
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(zsoInstall)
