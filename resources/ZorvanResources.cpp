/*
 * Registers two resource trees, the licence texts through Q_INIT_RESOURCE and the pictures from
 * bytes linked into the program, and removes both again; one flag, without a lock, keeps track of
 * this.
 */
#include "ZorvanResources.h"

#include <QResource>
#include <QtGlobal>

extern "C" {
extern const unsigned char zv_pictures_rcc[];
extern const unsigned char zv_pictures_rcc_end[];
}

// Q_INIT_RESOURCE names a function of the global namespace.
static void zvInitLicenceTexts()
{
    Q_INIT_RESOURCE(zv_licences);
}

static void zvCleanupLicenceTexts()
{
    Q_CLEANUP_RESOURCE(zv_licences);
}

namespace ZORVAN {

namespace {
bool g_resourcesRegistered = false;
}  // namespace

HResult registerResources()
{
    if (g_resourcesRegistered) {
        return H_OK;
    }
    zvInitLicenceTexts();
    if (!QResource::registerResource(zv_pictures_rcc)) {
        return H_FAIL;
    }
    // Set only once the pictures are registered, so a failed call can be repeated and
    // unregisterResources() does nothing until one has succeeded.
    g_resourcesRegistered = true;
    return H_OK;
}

void unregisterResources()
{
    if (!g_resourcesRegistered) {
        return;
    }
    QResource::unregisterResource(zv_pictures_rcc);
    zvCleanupLicenceTexts();
    g_resourcesRegistered = false;
}

unsigned long pictureTreeSize()
{
    return static_cast<unsigned long>(zv_pictures_rcc_end - zv_pictures_rcc);
}

}  // namespace ZORVAN
