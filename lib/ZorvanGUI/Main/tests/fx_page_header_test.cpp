// The header of the selected channel's effect page (on the memory of each
// model: FX1 from input channel 1 and FX2 from its return) for every effect
// type: every key
// stands whole inside the page and the header panel, its words fit with a
// margin, R Safe and M Safe share their edges, no key lies over another,
// and the jump keys show their picture alone (no glyph written over it).
#include "model_pages_test_support.h"

#include "FX/Widget_Fx.h"
#include "FX/ZorvanEffectType.h"
#include "Main/View_SelChFx.h"

#include "gui_PAButton.h"
#include "gui_Painting.h"

#include <QFontMetrics>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QTextItem>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace ZORVAN;

constexpr int kFxHeaderMargin = 5;  // the least room left and right of a word

struct FxHeaderModel {
    const char* name;
    std::uint32_t code;
};
const FxHeaderModel kFxHeaderModels[] = {{"QZ6", ZorvanProductInfo::kModelQZ6},
                                         {"QZ4", ZorvanProductInfo::kModelQZ4},
                                         {"QZ2", ZorvanProductInfo::kModelQZ2},
                                         {"QZ-RACK", ZorvanProductInfo::kModelQZRack}};

// The texts a widget writes when it paints itself: a paint device whose
// engine keeps the words of every text item and draws nothing.
class FxWrittenWords : public QPaintDevice {
public:
    explicit FxWrittenWords(const QSize& size) : m_size(size) {}
    QPaintEngine* paintEngine() const override { return &m_engine; }
    const QStringList& words() const { return m_engine.words; }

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
    class Engine : public QPaintEngine {
    public:
        Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        Type type() const override { return QPaintEngine::User; }
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawTextItem(const QPointF&, const QTextItem& item) override { words << item.text(); }
        QStringList words;
    };
    QSize m_size;
    mutable Engine m_engine;
};

QStringList fxWordsWritten(QWidget* w)
{
    FxWrittenWords device(w->size());
    w->render(&device, QPoint(), QRegion(), QWidget::RenderFlags());
    return device.words();
}

class FxPageHeader : public ModelPagesTest::ModelPages, public ::testing::WithParamInterface<FxHeaderModel> {
protected:
    const char* modelName() const override { return GetParam().name; }
    std::uint32_t modelCode() const override { return GetParam().code; }
    void SetUp() override
    {
        ModelPagesTest::ModelPages::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        screen->add<View_SelChFx>("LayerMain", "View_SelChFx");
        recordTheRest();
        show();
    }
    // The key's rectangle in page coordinates.
    QRect inPage(QWidget* page, QWidget* w) { return QRect(w->mapTo(page, QPoint(0, 0)), w->size()); }
    // Width of the word of a button face of font id.
    static int wordWidth(const QString& text, int fontId)
    {
        return QFontMetrics(UIWidgets::GUIResourceCache::instance().font(fontId)).horizontalAdvance(text);
    }
};

TEST_P(FxPageHeader, KeysStandWholeWithTheirWordsAndAligned)
{
    struct Kind {
        ZorvanChInfo channel;
        int fxKind;
        const char* plugin;
    };
    const Kind kinds[] = {{ZorvanChInfo(ZorvanChInfo::kInput, 0), 0, "/FX/FX:0/Param:0/PluginName:0"},
                          {ZorvanChInfo(ZorvanChInfo::kFxRtn, 2), 3, "/FX/FX:1/Param:0/PluginName:0"}};
    for (const Kind& kind : kinds) {
        for (int type = 0; type < EffectType::kTypeCount; ++type) {
            SCOPED_TRACE(EffectType::displayName(static_cast<unsigned>(type)).toStdString() + " kind " +
                         std::to_string(kind.fxKind));
            const QByteArray name = EffectType::pluginName(static_cast<unsigned>(type)).toLatin1();
            writeText(QLatin1String(kind.plugin), name.constData());
            select(kind.channel);
            ASSERT_FALSE(hlib_failed(gui->openView(QStringLiteral("View_SelChFx"),
                                                   {{QStringLiteral("_FxKind"), kind.fxKind}}, false)));
            settle();
            auto* page = screen->view<View_SelChFx>("View_SelChFx");
            ASSERT_NE(page, nullptr);
            auto* editor = page->findChild<Widget_Fx*>();
            ASSERT_NE(editor, nullptr);
            auto* top = editor->findChild<QWidget*>(QStringLiteral("BaseTop"));
            ASSERT_NE(top, nullptr);
            const QRect editorRect = inPage(page, editor);
            const QRect panel = inPage(page, top);
            // The header panel ends inside the editor and the page.
            EXPECT_TRUE(editorRect.contains(panel)) << "panel cut by the editor's edge";
            EXPECT_TRUE(page->rect().contains(panel));

            auto key = [&](QWidget* parent, const char* n) {
                auto* b = parent->findChild<UIWidgets::PAButton*>(QLatin1String(n));
                EXPECT_NE(b, nullptr) << n;
                return b;
            };
            UIWidgets::PAButton* rsafe = key(editor, "RSafe");
            UIWidgets::PAButton* msafe = key(editor, "MSafe");
            UIWidgets::PAButton* launch = key(editor, "ButtonLaunchRSafe");
            UIWidgets::PAButton* typeKey = key(editor, "ButtonEffectType");
            UIWidgets::PAButton* bypass = key(page, "ButtonFxOn");
            ASSERT_TRUE(rsafe && msafe && launch && typeKey && bypass);

            // Header keys: inside the panel; the page's Bypass key inside the
            // page and clear of the panel.
            for (UIWidgets::PAButton* b : {rsafe, msafe, launch, typeKey}) {
                EXPECT_TRUE(panel.contains(inPage(page, b))) << b->objectName().toStdString();
            }
            EXPECT_TRUE(page->rect().contains(inPage(page, bypass)));
            EXPECT_FALSE(inPage(page, bypass).intersects(panel)) << "Bypass over the header panel";
            // The jump keys are drawn at their own size, whole: 26 x 29.
            EXPECT_EQ(launch->size(), QSize(26, 29));
            EXPECT_EQ(typeKey->size(), QSize(26, 29));
            // The jump keys' pictures carry their mark: nothing is written
            // over them.
            for (UIWidgets::PAButton* b : {launch, typeKey}) {
                EXPECT_EQ(fxWordsWritten(b), QStringList()) << b->objectName().toStdString();
            }
            // No key over another.
            const std::vector<UIWidgets::PAButton*> keys = {rsafe, msafe, launch, typeKey, bypass};
            for (std::size_t i = 0; i < keys.size(); ++i) {
                for (std::size_t j = i + 1; j < keys.size(); ++j) {
                    EXPECT_FALSE(inPage(page, keys[i]).intersects(inPage(page, keys[j])))
                        << keys[i]->objectName().toStdString() << " and " << keys[j]->objectName().toStdString();
                }
            }
            // R Safe and M Safe in line.
            EXPECT_EQ(inPage(page, rsafe).left(), inPage(page, msafe).left());
            EXPECT_EQ(inPage(page, rsafe).right(), inPage(page, msafe).right());
            // Words with margins: icon and word (the word starts 25 pixels
            // after a 26-pixel icon) in R Safe and M Safe, the centred word
            // in Bypass, in the fonts the faces use.
            for (UIWidgets::PAButton* b : {rsafe, msafe}) {
                const int used = 26 + 25 + wordWidth(b->text(), 13);
                EXPECT_LE(used + kFxHeaderMargin, b->width()) << b->text().toStdString();
            }
            EXPECT_LE(wordWidth(bypass->text(), 11) + 2 * kFxHeaderMargin, bypass->width());
            EXPECT_EQ(bypass->text(), QStringLiteral("Bypass"));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Models, FxPageHeader, ::testing::ValuesIn(kFxHeaderModels),
                         [](const ::testing::TestParamInfo<FxHeaderModel>& model) {
                             std::string name = model.param.name;
                             name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                             return name;
                         });

}  // namespace
