#pragma once

// The console's two library banks over a temporary folder the test made,
// with the product set up as the editor, and helpers that read an item's
// information. Everything is undone when it goes.

#include "ZorvanLibraryListFacade.h"
#include "ZorvanProductInfo.h"

#include "zv_source_dir.h"
#include "mmsf_FieldFactory.h"
#include "mmsf_LibraryFilterImplForQZ.h"
#include "mmsf_LibraryItemImplForQZ.h"
#include "mmsf_LibraryList.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <string>

namespace LibraryTest {

// The open library lists; construct after the memory, destroy before it.
class LibraryLists {
public:
    LibraryLists()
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
        if (hlib_failed(product.load()) || hlib_failed(product.setModel(ZORVAN::ZorvanProductInfo::kModelQZ6))) {
            return;
        }
        MMSFUNC::installSceneRulesForQZ();
        MMSFUNC::installLibraryRulesForQZ();
        m_previousDescriptors = MMSFUNC::FieldFactory::getDescriptorFolder();
        MMSFUNC::FieldFactory::setDescriptorFolder(zvDescriptorDir("QZ6").c_str());
        (void)QDir().mkpath(folder());
        ready = !hlib_failed(ZORVAN::openLibraryLists(folder().toUtf8().constData(), nullptr));
    }
    ~LibraryLists()
    {
        (void)ZORVAN::closeLibraryLists();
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
    LibraryLists(const LibraryLists&) = delete;
    LibraryLists& operator=(const LibraryLists&) = delete;

    QString folder() const { return m_dir.filePath(QStringLiteral("Library")); }
    MMSFUNC::ILibraryList* list(std::uint32_t bank) const
    {
        ZORVAN::ZorvanLibraryListFacade facade;
        return facade.getLibraryList(bank);
    }
    // The handles of a bank's items, in slot order.
    std::vector<MMSFUNC::ListItemHandle> items(std::uint32_t bank) const
    {
        std::vector<MMSFUNC::ListItemHandle> out;
        MMSFUNC::ILibraryList* l = list(bank);
        for (std::uint32_t i = 0; l != nullptr && i < l->getSlotCount(); ++i) {
            const MMSFUNC::ListItemHandle h = l->getHandleByIndex(static_cast<std::int32_t>(i));
            if (h.isValid()) {
                out.push_back(h);
            }
        }
        return out;
    }
    QString text(std::uint32_t bank, const MMSFUNC::ListItemHandle& h, const char* path) const
    {
        HVariant v;
        MMSFUNC::ILibraryList* l = list(bank);
        if (l == nullptr || hlib_failed(l->getItemValue(h, path, nullptr, 0, &v, 0)) || v.toString() == nullptr) {
            return QString();
        }
        return QString::fromUtf8(v.toString());
    }
    std::int32_t value(std::uint32_t bank, const MMSFUNC::ListItemHandle& h, const char* path) const
    {
        HVariant v;
        MMSFUNC::ILibraryList* l = list(bank);
        return l != nullptr && !hlib_failed(l->getItemValue(h, path, nullptr, 0, &v, 0)) ? v.toInt() : -1;
    }

    bool ready = false;

private:
    void writeSettings(const char* text)
    {
        QFile f(m_dir.filePath(QStringLiteral("SystemSetting.ini")));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            (void)f.write(text);
        }
    }

    QTemporaryDir m_dir;
    QString m_previous;
    std::string m_previousDescriptors;
};

}  // namespace LibraryTest
