// One damaged scene file gets one reason on every model: the recall of the
// same damaged file in a bank of the QZ6, the QZ4, the QZ2 and the QZ-RACK
// is refused with the same words, whether the model reads the file as it
// stands (written on a model of its own layout) or by parameter name (written
// on another); an undamaged value out of range is recalled on every model.

#include "scenes_test_support.h"

#include "fcache_MBDF.h"
#include "mmsf_FieldBlocks.h"
#include "mmsf_MemoryLayout.h"
#include "mmsf_SceneList.h"

#include <QDir>
#include <QFile>

#include <functional>
#include <memory>
#include <string>

namespace {

using scenetest::SceneMemory;

struct DsrModel {
    const char* name;
    std::uint32_t code;
};

const DsrModel kDsrModels[] = {{"QZ6", ZORVAN::ZorvanProductInfo::kModelQZ6},
                               {"QZ4", ZORVAN::ZorvanProductInfo::kModelQZ4},
                               {"QZ2", ZORVAN::ZorvanProductInfo::kModelQZ2},
                               {"QZ-RACK", ZORVAN::ZorvanProductInfo::kModelQZRack}};

void dsrUse(const DsrModel& model)
{
    (void)ZORVAN::ZorvanProductInfo::getInstance().setModel(model.code);
    MMSFUNC::FieldFactory::setDescriptorFolder(scenetest::descriptorFolder(model.name).c_str());
}

QByteArray dsrRead(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool dsrWrite(const std::string& path, const QByteArray& bytes)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Changes the body of the Mixing block of a kind (kFieldBlockKind: its
// image; kLayoutBlockKind: its layout text) of a scene file, the container
// written again around it as the program writes it.
bool dsrChangeMixing(const std::string& file, const char* kind, const std::function<bool(std::string&)>& change)
{
    (void)MMSFUNC::registerFieldBlockFactory();
    (void)MMSFUNC::registerLayoutBlockFactory();
    FILECACHE::MBDF container;
    if (hlib_failed(container.load(file.c_str(), true, nullptr, nullptr))) {
        return false;
    }
    bool changed = false;
    for (auto it = container.begin(); it != container.end(); ++it) {
        FILECACHE::MBDFAbstractBlock* block = container.getBlock(it);
        if (block == nullptr || block->getKind() != kind || block->getSubName() != "Mixing") {
            continue;
        }
        auto* body = const_cast<std::uint8_t*>(block->getBody());
        const auto size = static_cast<std::size_t>(block->getBodySize(false));
        std::string bytes(reinterpret_cast<const char*>(body), size);
        if (!change(bytes) || bytes.size() != size) {
            return false;
        }
        std::memcpy(body, bytes.data(), size);
        changed = true;
    }
    return changed && hlib_succeeded(container.save(file.c_str(), nullptr, nullptr));
}

struct DsrDamage {
    const char* what;
    // Damages the scene file at the path given (false: it could not).
    std::function<bool(const std::string&)> damage;
    const char* reason;  // "" : recalled
};

const DsrDamage kDsrDamages[] = {
    {"a collection tag of the Mixing image without its mark",
     [](const std::string& file) {
         return dsrChangeMixing(file, MMSFUNC::kFieldBlockKind, [](std::string& image) {
             const std::size_t at = image.find("COL", MMS::IMAGE_HEADER_SIZE + MMS::COLLECTION_TAG_SIZE);
             if (at == std::string::npos) {
                 return false;
             }
             image.replace(at, 3, 3, '\0');
             return true;
         });
     },
     "its Mixing memory is damaged"},
    {"a collection of the Mixing image under another name than its layout gives it",
     [](const std::string& file) {
         return dsrChangeMixing(file, MMSFUNC::kFieldBlockKind, [](std::string& image) {
             const std::size_t at = image.find("InputChannel");
             if (at == std::string::npos) {
                 return false;
             }
             image[at + 10] = 'X';
             return true;
         });
     },
     "its Mixing layout is damaged"},
    {"the Mixing layout unreadable",
     [](const std::string& file) {
         return dsrChangeMixing(file, MMSFUNC::kLayoutBlockKind, [](std::string& text) {
             if (text.rfind("QZLAYOUT 1\n", 0) != 0) {
                 return false;
             }
             text[9] = '9';
             return true;
         });
     },
     "its Mixing layout is damaged"},
    {"the file cut short",
     [](const std::string& file) {
         const QByteArray bytes = dsrRead(file);
         return !bytes.isEmpty() && dsrWrite(file, bytes.left(bytes.size() / 2));
     },
     "its file cannot be read"},
    {"a fader level above its maximum (no damage of the file's form)",
     [](const std::string& file) {
         return dsrChangeMixing(file, MMSFUNC::kFieldBlockKind, [](std::string& image) {
             std::vector<std::uint8_t> bytes(image.begin(), image.end());
             const char* path = "InputChannel/Fader/Level";
             const std::uint32_t indices[3] = {0, 0, 0};
             if (hlib_failed(MMS::imageSetValueByPath(HVariant(std::int32_t{32000}), bytes.data(),
                                                      static_cast<std::uint32_t>(bytes.size()), nullptr, path,
                                                      static_cast<std::uint32_t>(std::strlen(path)), indices, 3, 0))) {
                 return false;
             }
             image.assign(bytes.begin(), bytes.end());
             return true;
         });
     },
     ""},
};

class DamagedSceneReasons : public ::testing::Test {
protected:
    void TearDown() override { dsrUse(kDsrModels[0]); }
    QTemporaryDir dir;
};

TEST_F(DamagedSceneReasons, OneDamagedFileGetsOneReasonOnEveryModel)
{
    ASSERT_TRUE(dir.isValid());
    // A bank of each model, its scene A01 stored there.
    std::unique_ptr<SceneMemory> memories[4];
    std::unique_ptr<MMSFUNC::SceneList> banks[4];
    MMSFUNC::ListItemHandle a01[4];
    for (int m = 0; m < 4; ++m) {
        const std::string folder = dir.path().toStdString() + "/" + kDsrModels[m].name;
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
        memories[m] = std::make_unique<SceneMemory>(kDsrModels[m].name, kDsrModels[m].code);
        ASSERT_EQ(0u, memories[m]->loadResult);
        banks[m] = std::make_unique<MMSFUNC::SceneList>();
        ASSERT_EQ(0u, banks[m]->initialize("BankA", memories[m].get(), 0, nullptr, folder.c_str(), 100, nullptr));
        ASSERT_EQ(0u, banks[m]->store("A01", "Gig", "", "", 0, 0, 0, 0));
        ASSERT_EQ(0u, banks[m]->findItem(&a01[m], "A01"));
    }
    // The same damaged file, written on a model of each layout, in every
    // model's bank in place of its A01.
    QByteArray stored[4];
    for (int m = 0; m < 4; ++m) {
        stored[m] = dsrRead(dir.path().toStdString() + "/" + kDsrModels[m].name + "/" + a01[m].getName());
        ASSERT_FALSE(stored[m].isEmpty());
    }
    ASSERT_NE(stored[0].size(), stored[2].size());  // the QZ6's memory is laid out otherwise than the QZ2's
    for (const int writer : {0, 2}) {
        for (const DsrDamage& damage : kDsrDamages) {
            SCOPED_TRACE(std::string("written on the ") + kDsrModels[writer].name + ", " + damage.what);
            const std::string damaged = dir.path().toStdString() + "/damaged.qzs";
            ASSERT_TRUE(dsrWrite(damaged, stored[writer]));
            dsrUse(kDsrModels[writer]);
            ASSERT_TRUE(damage.damage(damaged));
            const QByteArray bytes = dsrRead(damaged);
            for (int m = 0; m < 4; ++m) {
                SCOPED_TRACE(std::string("recalled on the ") + kDsrModels[m].name);
                dsrUse(kDsrModels[m]);
                const std::string file =
                    dir.path().toStdString() + "/" + kDsrModels[m].name + "/" + a01[m].getName();
                ASSERT_TRUE(dsrWrite(file, bytes));
                ASSERT_EQ(0u, banks[m]->releaseData(a01[m]));
                const HResult r = banks[m]->recall(a01[m], 0, 0, 0);
                EXPECT_EQ(std::string(damage.reason), hlib_failed(r) ? banks[m]->getLastRecallFailure() : "");
            }
        }
    }
}

}  // namespace
