#pragma once

// A temporary folder the test made, made the working folder of a product set
// up as the editor (a model, QZ6 unless told, the scene rules, the model's
// definitions), with one sub-folder for the lists a test opens there.
// Everything is undone when it goes; construct after the memory, destroy
// before it.

#include "ZorvanProductInfo.h"

#include "zv_source_dir.h"
#include "mmsf_FieldFactory.h"
#include "mmsf_LibraryFilterImplForQZ.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <string>

namespace ServiceTest {

class EditorProductFolder {
public:
    // model and modelCode: the console whose definitions the items use, as
    // ZorvanProductInfo names it ("QZ6", "QZ-RACK") and numbers it.
    explicit EditorProductFolder(const char* listFolder, const char* model = "QZ6",
                                 std::uint32_t modelCode = ZORVAN::ZorvanProductInfo::kModelQZ6)
        : m_listFolder(QString::fromLatin1(listFolder))
    {
        if (!m_dir.isValid()) {
            return;
        }
        m_previous = QDir::currentPath();
        if (!QDir::setCurrent(m_dir.path())) {
            return;
        }
        writeSettings("[ProductInfo]\nApplicationType=EDITOR\n");
        ZORVAN::ZorvanProductInfo& product = ZORVAN::ZorvanProductInfo::getInstance();
        if (hlib_failed(product.load()) || hlib_failed(product.setModel(modelCode))) {
            return;
        }
        MMSFUNC::installSceneRulesForQZ();
        // Scene and library items build their information fields from the
        // definitions.
        m_previousDescriptors = MMSFUNC::FieldFactory::getDescriptorFolder();
        MMSFUNC::FieldFactory::setDescriptorFolder(zvDescriptorDir(model).c_str());
        m_prepared = QDir().mkpath(folder());
    }
    ~EditorProductFolder()
    {
        if (!m_previousDescriptors.empty()) {
            MMSFUNC::FieldFactory::setDescriptorFolder(m_previousDescriptors.c_str());
        }
        if (!m_previous.isEmpty()) {
            writeSettings("[ProductInfo]\nApplicationType=\n");
            (void)ZORVAN::ZorvanProductInfo::getInstance().load();
            (void)QDir::setCurrent(m_previous);
        }
        (void)ZORVAN::ZorvanProductInfo::getInstance().setModel(ZORVAN::ZorvanProductInfo::kModelQZ6);
    }
    EditorProductFolder(const EditorProductFolder&) = delete;
    EditorProductFolder& operator=(const EditorProductFolder&) = delete;

    // The lists' folder.
    QString folder() const { return m_dir.filePath(m_listFolder); }

protected:
    // The product is set up and the lists' folder made.
    bool prepared() const { return m_prepared; }

private:
    void writeSettings(const char* text)
    {
        QFile f(m_dir.filePath(QStringLiteral("SystemSetting.ini")));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            (void)f.write(text);
        }
    }

    QTemporaryDir m_dir;
    QString m_listFolder;
    QString m_previous;
    std::string m_previousDescriptors;
    bool m_prepared = false;
};

}  // namespace ServiceTest
