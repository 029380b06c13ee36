// The screenshot scenes' overlap check: what counts as a text covered or
// cut, and what a scene may lay over a text on purpose.
#include "zorvangui_scenes_overlaps.h"

#include "Widget_Label.h"
#include "gui_PALabel.h"
#include "gui_Painting.h"
#include "gui_View.h"
#include "zorvangui_app.h"

#include "ZorvanResources.h"

#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>

namespace {

// A widget that paints what it is given, as a screen's code paints texts
// and pictures of its own.
// Without a place of its own it is laid over the whole window.
class SoPainted : public QWidget {
public:
    SoPainted(QWidget* parent, std::function<void(QPainter&)> paint, const QRect& place = QRect())
        : QWidget(parent), m_paint(std::move(paint)), m_placed(place.isValid())
    {
        if (m_placed) {
            setGeometry(place);
        }
    }
    bool placed() const { return m_placed; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        m_paint(p);
    }

private:
    std::function<void(QPainter&)> m_paint;
    bool m_placed;
};

QPixmap soSign()
{
    QPixmap sign(24, 24);
    sign.fill(Qt::white);
    return sign;
}

// An icon of the picture list, as the program loads it: the check knows it
// as a sign.
QPixmap soListedSign()
{
    (void)ZORVAN::registerResources();
    QPixmap sign;
    (void)sign.load(QStringLiteral(":/ChView/ChView_icon_input"));
    return sign;
}

// A page's title key at the top left of w: its picture carries the words
// "DCA ASSIGN", the label writes words over it.
void soTitle(QWidget* w, const QString& words)
{
    auto* label = new UIWidgets::PALabel(w);
    label->setGeometry(5, 10, 178, 52);
    (void)label->setFontId(13);
    (void)label->setText(words);
    (void)label->setAlignment(Qt::AlignCenter);
    (void)label->setBackground(HVariant(std::int32_t(0)), 2, ":/Member/mbr_title");
}

enum class Cover { None, OpaqueAfter, OpaqueBefore, EmptyAfter, FadeAfter, PopupAfter, ChildOfLabel };

struct OverlapCase {
    const char* name;
    Cover cover;
    int labelWidth;
    bool overlap;
    bool cut;
};

// A label "Initial Delay" at (10, 10) and, as the case says, a widget over
// its lower half.
std::unique_ptr<QWidget> scene(const OverlapCase& c)
{
    auto window = std::make_unique<QWidget>();
    window->resize(300, 100);
    auto* ground = new UIWidgets::PABase(window.get());
    ground->setGeometry(0, 0, 300, 100);
    const QRect over(0, 20, 300, 40);
    auto opaque = [](QWidget* parent, const QRect& r) {
        auto* base = new UIWidgets::PABase(parent);
        base->setGeometry(r);
        (void)base->setBackground(HVariant(std::int32_t(0)), 1, "#808080");
        return base;
    };
    if (c.cover == Cover::OpaqueBefore) {
        (void)opaque(window.get(), over);
    }
    auto* label = new UIWidgets::PALabel(window.get());
    label->setGeometry(10, 10, c.labelWidth, 24);
    (void)label->setText(QStringLiteral("Initial Delay"));
    (void)label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    (void)label->setBackground(HVariant(std::int32_t(0)), 0, nullptr);
    switch (c.cover) {
    case Cover::OpaqueAfter:
        (void)opaque(window.get(), over);
        break;
    case Cover::ChildOfLabel:
        (void)opaque(label, QRect(0, 10, c.labelWidth, 14));
        break;
    case Cover::EmptyAfter: {
        auto* empty = new UIWidgets::PABase(window.get());
        empty->setGeometry(over);
        (void)empty->setBackground(HVariant(std::int32_t(0)), 0, nullptr);
        break;
    }
    case Cover::FadeAfter: {
        auto* fade = new UIWidgets::PABase(window.get());
        fade->setGeometry(over);
        (void)fade->setBackground(HVariant(std::int32_t(0)), 2, ":/Test/list_mask_left");
        break;
    }
    case Cover::PopupAfter: {
        auto* popup = new UIWidgets::LocalPopup(window.get(), true);
        popup->setGeometry(window->rect());
        break;
    }
    case Cover::None:
    case Cover::OpaqueBefore:
        break;
    }
    return window;
}

// The findings that begin with one of kinds.
QStringList sooFindingsOf(const QStringList& findings, std::initializer_list<const char*> kinds)
{
    QStringList mine;
    for (const QString& line : findings) {
        for (const char* kind : kinds) {
            if (line.startsWith(QLatin1String(kind))) {
                mine << line;
                break;
            }
        }
    }
    return mine;
}

// Expects none of mine (finding null) or exactly one, beginning with
// finding; findings are all the check found.
void sooExpectFinding(const QStringList& mine, const QStringList& findings, const char* finding)
{
    if (finding == nullptr) {
        EXPECT_TRUE(mine.isEmpty()) << mine.join(QLatin1Char('\n')).toStdString();
        return;
    }
    ASSERT_EQ(mine.size(), 1) << findings.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(mine.first().startsWith(QLatin1String(finding))) << mine.first().toStdString();
}

TEST(SceneOverlaps, CoveredAndCutTextsAreFoundAndPurposefulOverlaysAreNot)
{
    (void)ZgTest::consoleApp();
    const OverlapCase cases[] = {
        {"nothing over the text", Cover::None, 200, false, false},
        {"a panel painted after it", Cover::OpaqueAfter, 200, true, false},
        {"a panel painted before it (below)", Cover::OpaqueBefore, 200, false, false},
        {"a child of the label", Cover::ChildOfLabel, 200, true, false},
        {"a container that paints nothing", Cover::EmptyAfter, 200, false, false},
        {"the fade over a scrolled end", Cover::FadeAfter, 200, false, false},
        {"a pop-up over everything", Cover::PopupAfter, 200, false, false},
        {"a label narrower than its text", Cover::None, 30, false, true},
    };
    for (const OverlapCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<QWidget> window = scene(c);
        QSet<QString> labels;
        const QStringList findings = ZgSceneOverlaps::check(window.get(), &labels);
        EXPECT_EQ(labels.size(), 1);
        bool overlap = false;
        bool cut = false;
        for (const QString& line : findings) {
            EXPECT_TRUE(line.contains(QLatin1String("\"Initial Delay\""))) << line.toStdString();
            overlap = overlap || line.startsWith(QLatin1String("overlap: "));
            cut = cut || line.startsWith(QLatin1String("cut: "));
        }
        EXPECT_EQ(overlap, c.overlap) << findings.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(cut, c.cut) << findings.join(QLatin1Char('\n')).toStdString();
    }
}

// A console label far narrower than its text: cut while it stands still,
// not cut while it scrolls the text through its width (a marquee), and
// covered all the same when a panel lies over it.
TEST(SceneOverlaps, AScrollingLabelIsNotCutAcrossButStillCovered)
{
    (void)ZgTest::consoleApp();
    const struct {
        const char* name;
        bool scrolling;
        bool panelOver;
        bool overlap;
        bool cut;
    } cases[] = {
        {"standing still", false, false, false, true},
        {"scrolling", true, false, false, false},
        {"scrolling under a panel", true, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.resize(300, 100);
        auto* label = new ZORVAN::Widget_Label(&window);
        label->setGeometry(10, 10, 80, 30);
        (void)label->setFontId(4);
        (void)label->setText(QStringLiteral("Scene 012 - Sunday service with choir and band"));
        (void)label->setBackground(HVariant(std::int32_t(0)), 0, nullptr);
        if (c.scrolling) {
            EXPECT_EQ(label->startScroll(1), 0u);
        }
        EXPECT_EQ(label->property("marquee").toBool(), c.scrolling);
        if (c.panelOver) {
            auto* panel = new UIWidgets::PABase(&window);
            panel->setGeometry(0, 0, 300, 100);
            (void)panel->setBackground(HVariant(std::int32_t(0)), 1, "#808080");
        }
        const QStringList findings = ZgSceneOverlaps::check(&window);
        bool overlap = false;
        bool cut = false;
        for (const QString& line : findings) {
            overlap = overlap || line.startsWith(QLatin1String("overlap: "));
            cut = cut || line.startsWith(QLatin1String("cut: "));
        }
        EXPECT_EQ(overlap, c.overlap) << findings.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(cut, c.cut) << findings.join(QLatin1Char('\n')).toStdString();
    }
}

// Texts that code paints (not only labels), the words pictures carry and
// pop-ups: a text drawn over another, a picture painted over a text, a text
// painted over a listed icon or over another widget's sign and a pop-up that
// lies over a key without dimming the screen are found; a text's own shadow,
// text beside text, a key's word on its own face, a widget's value over its
// own dial and a pop-up that dims what it covers are not.
TEST(SceneOverlaps, PaintedTextsPicturesAndPopupsOverKeysAreFound)
{
    (void)ZgTest::consoleApp();
    ASSERT_EQ(ZORVAN::registerResources(), 0u);
    ASSERT_FALSE(soListedSign().isNull());
    const QFont font(QStringLiteral("DejaVu Sans"), 12);
    const auto text = [&font](QPainter& p, int x, int y, const QString& words) {
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QPoint(x, y), words);
    };
    const struct {
        const char* name;
        std::function<void(QWidget*)> build;
        const char* finding;  // the start of the one finding, or null
    } cases[] = {
        {"two words on one place",
         [&](QWidget* w) {
             new SoPainted(w, [&](QPainter& p) {
                 text(p, 20, 40, QStringLiteral("GEQ"));
                 text(p, 24, 42, QStringLiteral("GEQ 31"));
             });
         },
         "text over text: "},
        {"a word and its shadow",
         [&](QWidget* w) {
             new SoPainted(w, [&](QPainter& p) {
                 text(p, 21, 41, QStringLiteral("MEMBER"));
                 text(p, 20, 40, QStringLiteral("MEMBER"));
             });
         },
         nullptr},
        {"words side by side",
         [&](QWidget* w) {
             new SoPainted(w, [&](QPainter& p) {
                 text(p, 20, 40, QStringLiteral("CH 5"));
                 text(p, 120, 40, QStringLiteral("STIN1L"));
             });
         },
         nullptr},
        {"one line in runs of two fonts",
         [&](QWidget* w) {
             new SoPainted(w, [&](QPainter& p) {
                 text(p, 20, 40, QStringLiteral("Scene       Scene\u30b3\u30de\u30f3\u30c9"));
             });
         },
         nullptr},
        {"an icon painted over a word",
         [&](QWidget* w) {
             new SoPainted(w, [&](QPainter& p) {
                 text(p, 20, 40, QStringLiteral("CH 5"));
                 p.drawPixmap(22, 26, soSign());
             });
         },
         "picture over text: "},
        {"a word painted over a listed icon",
         [&](QWidget* w) {
             new SoPainted(w, [&](QPainter& p) {
                 p.drawPixmap(22, 14, soListedSign());
                 text(p, 20, 30, QStringLiteral("CH 5"));
             });
         },
         "text over picture: "},
        {"a header padded with blanks for its sort mark",
         [&](QWidget* w) {
             new SoPainted(w, [&](QPainter& p) {
                 text(p, 20, 30, QStringLiteral("No.         "));
                 p.drawPixmap(52, 14, soListedSign());
             });
         },
         nullptr},
        {"a pan's value over its own dial",
         [&](QWidget* w) {
             new SoPainted(w, [&](QPainter& p) {
                 p.drawPixmap(22, 26, soSign());
                 text(p, 20, 40, QStringLiteral("L20"));
             });
         },
         nullptr},
        {"a word beside its icon",
         [&](QWidget* w) {
             new SoPainted(w, [&](QPainter& p) {
                 p.drawPixmap(0, 26, soSign());
                 text(p, 30, 40, QStringLiteral("CH 5"));
             });
         },
         nullptr},
        {"a key's word on its own face",
         [&](QWidget* w) {
             new SoPainted(
                 w,
                 [&](QPainter& p) {
                     p.drawPixmap(QRect(0, 0, 40, 40), soSign());
                     text(p, 14, 26, QStringLiteral("3"));
                 },
                 QRect(20, 20, 40, 40));
         },
         nullptr},
        {"a word of one widget over another's sign",
         [&](QWidget* w) {
             new SoPainted(
                 w, [&](QPainter& p) { p.drawPixmap(QRect(0, 0, 40, 40), soSign()); }, QRect(20, 20, 40, 40));
             new SoPainted(w, [&](QPainter& p) { text(p, 26, 46, QStringLiteral("IN 3")); });
         },
         "text over picture: "},
        {"a toast over a key",
         [&](QWidget* w) {
             auto* key = new UIWidgets::PAButton(w, 2, QStringLiteral("Store"), 0);
             key->setGeometry(20, 60, 80, 30);
             auto* toast = new UIWidgets::LocalPopup(w, false);
             toast->setGeometry(0, 50, 200, 40);
             auto* face = new UIWidgets::PABase(toast);
             face->setGeometry(toast->rect());
             (void)face->setBackground(HVariant(std::int32_t(0)), 1, "#404040");
         },
         "pop-up over key: "},
        {"a dimming drop-down over part of the screen",
         [&](QWidget* w) {
             auto* key = new UIWidgets::PAButton(w, 2, QStringLiteral("Store"), 0);
             key->setGeometry(20, 60, 80, 30);
             auto* dropDown = new UIWidgets::LocalPopup(w, true);
             dropDown->setGeometry(0, 40, 300, 60);
         },
         nullptr},
        {"a dimming question over the whole screen",
         [&](QWidget* w) {
             auto* key = new UIWidgets::PAButton(w, 2, QStringLiteral("Store"), 0);
             key->setGeometry(20, 60, 80, 30);
             auto* question = new UIWidgets::LocalPopup(w, true);
             question->setGeometry(w->rect());
         },
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.resize(300, 100);
        c.build(&window);
        for (QWidget* child : window.findChildren<QWidget*>()) {
            auto* painted = dynamic_cast<SoPainted*>(child);
            if (painted != nullptr && !painted->placed()) {
                child->setGeometry(window.rect());
            }
        }
        const QStringList findings = ZgSceneOverlaps::check(&window);
        sooExpectFinding(sooFindingsOf(findings, {"text over", "picture over", "pop-up over"}), findings, c.finding);
    }
}

// A title written twice (a label's word over the title its own picture
// carries) and a text that a view of another layer cuts (a notice strip over
// the lower half of a key's word) are found; the title picture alone, a
// strip risen over the whole key and a strip below it are not.
TEST(SceneOverlaps, ATitleWrittenTwiceAndATextHalfUnderANoticeAreFound)
{
    (void)ZgTest::consoleApp();
    ASSERT_EQ(ZORVAN::registerResources(), 0u);
    const auto title = [](QWidget* w, const QString& words) { soTitle(w, words); };
    // The screen's view with a key's word, and a notice strip's view (another
    // layer's, painted after it) over the band given.
    const auto keyUnderStrip = [](QWidget* w, const QRect& band) {
        auto* screen = new UIWidgets::View(nullptr, w);
        screen->setGeometry(w->rect());
        screen->show();
        auto* word = new UIWidgets::PALabel(screen);
        word->setGeometry(20, 30, 160, 36);
        (void)word->setFontId(13);
        (void)word->setText(QStringLiteral("Scene Store"));
        (void)word->setAlignment(Qt::AlignCenter);
        (void)word->setBackground(HVariant(std::int32_t(0)), 0, nullptr);
        auto* strip = new UIWidgets::View(nullptr, w);
        strip->setGeometry(band);
        auto* ground = new UIWidgets::PABase(strip);
        ground->setGeometry(strip->rect());
        (void)ground->setBackground(HVariant(std::int32_t(0)), 1, "#303030");
        strip->show();
    };
    const struct {
        const char* name;
        std::function<void(QWidget*)> build;
        const char* finding;  // the start of the one finding, or null
    } cases[] = {
        {"a label's title over its picture's title", [&](QWidget* w) { title(w, QStringLiteral("DCA ASSIGN")); },
         "text over text: "},
        {"the title picture alone", [&](QWidget* w) { title(w, QString()); }, nullptr},
        {"a notice strip over the lower half of a key's word",
         [&](QWidget* w) { keyUnderStrip(w, QRect(0, 50, 300, 50)); }, "half covered: "},
        {"a notice strip risen over the whole key", [&](QWidget* w) { keyUnderStrip(w, QRect(0, 24, 300, 76)); },
         nullptr},
        {"a notice strip below the key", [&](QWidget* w) { keyUnderStrip(w, QRect(0, 70, 300, 30)); }, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.resize(300, 100);
        c.build(&window);
        const QStringList findings = ZgSceneOverlaps::check(&window);
        sooExpectFinding(sooFindingsOf(findings, {"text over", "half covered"}), findings, c.finding);
    }
}

// The fit check of texts that code paints: a text drawn into a box too
// narrow for it (Qt cuts it at the box), a glyph past its widget's edge or
// wholly outside it, and a text elided where its box had room for more are
// found; a text that fits, one elided to the box it fills and one that a
// label scrolls through its width are not.
TEST(SceneOverlaps, TextsThatDoNotFitTheirBoxAreFound)
{
    (void)ZgTest::consoleApp();
    const int font = 4;
    const QColor white(Qt::white);
    const auto inBox = [&](const QRect& box, const QString& words) {
        return [=](QPainter& p) { (void)UIWidgets::drawText(p, box, words, font, white, Qt::AlignLeft | Qt::AlignVCenter, -1); };
    };
    const auto atPoint = [&](const QPoint& at, const QString& words) {
        return [=](QPainter& p) {
            p.setFont(UIWidgets::GUIResourceCache::instance().font(font));
            p.setPen(white);
            p.drawText(at, words);
        };
    };
    const QString longName = QStringLiteral("Broadcast Feed");
    const struct {
        const char* name;
        std::function<void(QWidget*)> build;
        const char* finding;  // the start of the one finding, or null
    } cases[] = {
        {"a text that fits its box",
         [&](QWidget* w) { new SoPainted(w, inBox(QRect(0, 0, 150, 24), longName), QRect(10, 10, 150, 24)); },
         nullptr},
        {"a box narrower than its text",
         [&](QWidget* w) { new SoPainted(w, inBox(QRect(0, 0, 40, 24), longName), QRect(10, 10, 150, 24)); },
         "cut: "},
        {"a glyph past its widget's edge",
         [&](QWidget* w) { new SoPainted(w, atPoint(QPoint(30, 18), longName), QRect(10, 10, 60, 24)); },
         "past its widget: "},
        {"a glyph drawn outside its widget",
         [&](QWidget* w) { new SoPainted(w, atPoint(QPoint(90, 18), QStringLiteral("\u00bb")), QRect(10, 10, 60, 24)); },
         "outside its widget: "},
        {"a text elided where its box has room",
         [&](QWidget* w) {
             new SoPainted(w, inBox(QRect(0, 0, 150, 24), UIWidgets::elideText(longName, font, 50, QStringLiteral(".."))),
                           QRect(10, 10, 150, 24));
         },
         "elided with room: "},
        {"a text elided to the box it fills",
         [&](QWidget* w) {
             new SoPainted(w, inBox(QRect(0, 0, 60, 24), UIWidgets::elideText(longName, font, 60, QStringLiteral(".."))),
                           QRect(10, 10, 60, 24));
         },
         nullptr},
        {"a text elided before the next thing its widget draws",
         [&](QWidget* w) {
             new SoPainted(
                 w,
                 [&](QPainter& p) {
                     inBox(QRect(0, 0, 60, 24), UIWidgets::elideText(longName, font, 60, QStringLiteral("..")))(p);
                     p.drawPixmap(62, 4, soSign());
                 },
                 QRect(10, 10, 150, 24));
         },
         nullptr},
        {"a label scrolling its text through its width",
         [&](QWidget* w) {
             auto* label = new ZORVAN::Widget_Label(w);
             label->setGeometry(10, 10, 60, 24);
             (void)label->setFontId(font);
             (void)label->setText(longName);
             (void)label->setBackground(HVariant(std::int32_t(0)), 0, nullptr);
             EXPECT_EQ(label->startScroll(1), 0u);
         },
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.resize(300, 100);
        c.build(&window);
        const QStringList findings = ZgSceneOverlaps::check(&window);
        sooExpectFinding(sooFindingsOf(findings, {"cut: ", "past its widget: ", "outside its widget: ",
                                                  "elided with room: "}),
                         findings, c.finding);
    }
}

// A screen that a program shows in a graphics view, scaled, through a proxy
// (the screen a window of its own, no child of the view), as the editor
// shows the console's screens: the title written twice is found in it, with
// the screen named, and the title picture alone is clean; the screen's
// labels are counted with the window's.
TEST(SceneOverlaps, AScreenShownScaledInAGraphicsViewIsChecked)
{
    (void)ZgTest::consoleApp();
    ASSERT_EQ(ZORVAN::registerResources(), 0u);
    const struct {
        const char* name;
        const char* words;
        bool found;
    } cases[] = {
        {"the label's title over its picture's title", "DCA ASSIGN", true},
        {"the title picture alone", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.resize(500, 200);
        QGraphicsScene graphics;
        auto* view = new QGraphicsView(&graphics, &window);
        view->setGeometry(window.rect());
        view->setTransform(QTransform::fromScale(1.5, 1.5));
        // The screen: a window with the page's view and its title key.
        auto* screen = new QWidget();
        screen->setObjectName(QStringLiteral("screen"));
        screen->resize(300, 100);
        auto* page = new UIWidgets::View(nullptr, screen);
        page->setGeometry(screen->rect());
        soTitle(page, QString::fromLatin1(c.words));
        page->show();
        QGraphicsProxyWidget* proxy = graphics.addWidget(screen);
        ASSERT_NE(proxy, nullptr);
        ASSERT_TRUE(screen->isWindow());
        QSet<QString> labels;
        const QStringList findings = ZgSceneOverlaps::check(&window, &labels);
        const QStringList mine = sooFindingsOf(findings, {"text over text: "});
        if (c.found) {
            ASSERT_EQ(mine.size(), 1) << findings.join(QLatin1Char('\n')).toStdString();
            EXPECT_TRUE(mine.first().contains(QLatin1String("\"DCA ASSIGN\" (in :/Member/mbr_title)")))
                << mine.first().toStdString();
            EXPECT_TRUE(mine.first().contains(QLatin1String("PALabel"))) << mine.first().toStdString();
            // The label's own text, checked in the screen.
            EXPECT_EQ(labels.size(), 1);
            for (const QString& id : labels) {
                EXPECT_TRUE(id.contains(QLatin1String("in QWidget 'screen'"))) << id.toStdString();
            }
        } else {
            EXPECT_TRUE(findings.isEmpty()) << findings.join(QLatin1Char('\n')).toStdString();
        }
    }
}

}  // namespace
