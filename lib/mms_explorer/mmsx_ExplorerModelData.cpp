/*
 * Adapts the model framework to the explorer, with one wrapper per model and one per bound
 * parameter, and converts values to and from text. A parameter wrapper is created through the
 * model wrapper, registers itself with the model's data object and passes change notifications on
 * to its own observers; it deletes itself in release once none are left. Calls hand the
 * framework's result codes on as int, and a missing model or data object gives 0x80000000 or an
 * empty value. A field image is loaded only after its size and header match an image the field has
 * just written.
 */
#include "mmsx_ExplorerModelData.h"

#include "mmsx_ExplorerPrompts.h"

#include "ModelCore.h"
#include "mms_image.h"

#include "fsw.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <vector>

namespace UI {

namespace {

// Both codes have the top bit set, so they are negative as int, like a failed HResult cast the
// same way.
constexpr int kMmsxFailed = static_cast<int>(0x80000000u);
constexpr int kMmsxRefused = static_cast<int>(0x80000002u);

// Callers may pass null when they do not want the code; the headers default error to null for most
// queries.
void mmsxSetError(int* error, int code)
{
    if (error != nullptr) {
        *error = code;
    }
}

// Accepts 0 and the single bits 1 to 128. A combination such as 3 is not a type, and getType turns
// it into 256.
bool mmsxKnownType(int code)
{
    return code == 0 || code == 1 || code == 2 || code == 4 || code == 8 || code == 16 || code == 32 ||
           code == 64 || code == 128;
}

constexpr int kMmsxNoFile = static_cast<int>(0x800000FFu);

// Whether what stands at path (a link followed) is there but no regular
// file: a pipe, a device or a folder.
bool mmsxIsNoRegularFile(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISREG(st.st_mode);
}

// The whole of a field image file that must be exactly size bytes long:
// 0, kMmsxNoFile when it does not open, kMmsxRefused otherwise. The file is
// opened as every reader of outside input opens one (fsw_openRegular:
// without waiting, for a pipe with no writer would hold the GUI thread, and
// read only when what was opened is a regular file, for a pipe or a device
// could never end); one of another size is refused by its size before a
// byte of it is read, and no more than size + 1 bytes are ever read (a file
// that grows meanwhile is refused too).
int mmsxReadImageOfSize(const QString& path, qint64 size, QByteArray* bytes)
{
    fsw_handle file = FSW_NO_FILE;
    std::uint64_t found = 0;
    const HResult opened = fsw_openRegular(&file, QFile::encodeName(path).constData(), 0, &found);
    // Access denied alone does not say why the open failed, so the path is looked at again: a
    // pipe, device or folder is refused, while a regular file that may not be read falls through
    // to kMmsxNoFile.
    if (opened == FSW_E_ACCESS_DENIED && mmsxIsNoRegularFile(path)) {
        return kMmsxRefused;
    }
    if (hlib_failed(opened)) {
        return kMmsxNoFile;
    }
    std::string read;
    // The && order matters: the size is compared before the read starts, and the length is
    // compared again afterwards because the file may have shrunk in between. bytes is written only
    // when all of it holds.
    const bool whole = size >= 0 && found == static_cast<std::uint64_t>(size) &&
                       hlib_succeeded(fsw_readUpTo(&file, static_cast<std::uint64_t>(size), &read)) &&
                       read.size() == static_cast<std::size_t>(size);
    (void)fsw_close(&file);
    if (!whole) {
        return kMmsxRefused;
    }
    *bytes = QByteArray(read.data(), static_cast<int>(read.size()));
    return 0;
}

// Gives an empty array when the file does not open; loadCheckedFile catches that with its test
// against the header size.
QByteArray mmsxReadOwnImage(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

// ---------------------------------------------------------------------------
// One parameter

ExplorerModelData::ExplorerModelData(ModelFramework::IModelData* data) : m_data(data)
{
    if (m_data != nullptr) {
        (void)m_data->addObserver(this);
    }
}

ExplorerModelData::~ExplorerModelData()
{
    // The observer goes first, so that the model no longer points at this wrapper when its hold on
    // the data object is given up. The wrapper therefore owns one reference, which the destructor
    // releases.
    if (m_data != nullptr) {
        (void)m_data->removeObserver(this);
        (void)m_data->release();
    }
}

int ExplorerModelData::addObserver(IExplorerModelDataObserver* observer)
{
    if (observer == nullptr) {
        return kMmsxFailed;
    }
    // An observer is kept once however often it is added, so a single removeObserver is enough to
    // let it go.
    if (std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end()) {
        m_observers.push_back(observer);
    }
    return 0;
}

int ExplorerModelData::removeObserver(IExplorerModelDataObserver* observer)
{
    // An observer that tries to leave from inside its own onChangeData gets the failure code and
    // stays registered; it has to remove itself after the notification has ended.
    if (observer == nullptr || m_notifying) {
        return kMmsxFailed;
    }
    // Removing an observer that was never added changes nothing and still returns 0.
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), observer), m_observers.end());
    return 0;
}

int ExplorerModelData::release()
{
    // The wrapper may be gone after this call, and the result is 0 either way, so a caller must
    // not use its pointer afterwards. During a notification nothing is deleted, because
    // onChangeModelData still touches members after the loop.
    if (!m_notifying && m_observers.empty()) {
        delete this;
    }
    return 0;
}

int ExplorerModelData::getType(int* error)
{
    if (m_data == nullptr) {
        mmsxSetError(error, kMmsxFailed);
        return kExplorerTypeUnknown;
    }
    HResult r = 0;
    const int code = m_data->getType(&r);
    mmsxSetError(error, static_cast<int>(r));
    // A query that succeeds with an unlisted code, say 3, gives 256 while error still holds the
    // success code; only a failed query sets a failure there.
    if (hlib_failed(r) || !mmsxKnownType(code)) {
        return kExplorerTypeUnknown;
    }
    return code;
}

int ExplorerModelData::setValue(const HVariant& value)
{
    if (m_data == nullptr) {
        return kMmsxFailed;
    }
    return static_cast<int>(m_data->setValue(value, 0));
}

// Forms the whole body of a getter: it relies on a parameter named error, and the call passed in
// must write its result to the r declared here. The value is returned as the model gave it, even
// when r is a failure, so callers look at error.
#define MMSX_READ(call)                                   \
    if (m_data == nullptr) {                              \
        mmsxSetError(error, kMmsxFailed);                 \
        return HVariant();                                \
    }                                                     \
    HResult r = 0;                                        \
    HVariant v = (call);                                  \
    mmsxSetError(error, static_cast<int>(r));             \
    return v

HVariant ExplorerModelData::getValue(int* error) { MMSX_READ(m_data->getValue(false, nullptr, &r)); }
HVariant ExplorerModelData::getMinimum(int* error) { MMSX_READ(m_data->getMinimum(&r)); }
HVariant ExplorerModelData::getMaximum(int* error) { MMSX_READ(m_data->getMaximum(&r)); }
HVariant ExplorerModelData::getDefault(int* error) { MMSX_READ(m_data->getDefault(&r)); }

#undef MMSX_READ

QString ExplorerModelData::getAddress(int* error)
{
    if (m_data == nullptr) {
        mmsxSetError(error, kMmsxFailed);
        return QString();
    }
    HResult r = 0;
    const char* text = m_data->getAddress(&r);
    mmsxSetError(error, static_cast<int>(r));
    return text != nullptr ? QString::fromUtf8(text) : QString();
}

int ExplorerModelData::getStatus()
{
    if (m_data == nullptr) {
        return 0;
    }
    const int status = m_data->getStatus();
    return status == 1 || status == 3 || status == 19 ? status : -1;
}

HResult ExplorerModelData::onChangeModelData(ModelFramework::IModelData*, unsigned reason)
{
    // Only single reasons pass: 4 is handed on, while a combination such as 3 is dropped without
    // reaching any observer.
    if (reason != 1 && reason != 2 && reason != 4 && reason != 8 && reason != 16) {
        return 0;
    }
    // While this is set, removeObserver refuses and release does not delete, so neither the
    // observers in the copied list nor this wrapper are let go through them during the walk.
    m_notifying = true;
    // Observers are not added while a notification runs; a copy still
    // keeps the walk safe.
    const std::vector<IExplorerModelDataObserver*> observers = m_observers;
    for (IExplorerModelDataObserver* o : observers) {
        if (o != nullptr) {
            (void)o->onChangeData(this, reason);
        }
    }
    m_notifying = false;
    return 0;
}

// ---------------------------------------------------------------------------
// One model

ExplorerModelDataCollection::ExplorerModelDataCollection(ModelFramework::IModelDataCollection* model)
    : m_model(model), m_core(dynamic_cast<ModelFramework::ModelCore*>(model))
{
}

int ExplorerModelDataCollection::saveToFile(const QString& path)
{
    // m_core comes from a dynamic_cast, so it is null for a null model and also for a collection
    // that is not a ModelCore. Such a model can still be browsed through m_model, but not saved or
    // loaded.
    if (m_core == nullptr) {
        return kMmsxFailed;
    }
    try {
        return static_cast<int>(m_core->writeFile(QFile::encodeName(path).constData()));
    } catch (const std::exception&) {
        return kMmsxFailed;  // the image did not fit in memory; the file is as it was
    }
}

int ExplorerModelDataCollection::loadFromFile(const QString& path)
{
    if (m_core == nullptr) {
        return kMmsxFailed;
    }
    // The exception is turned into a code here, so callers of loadFromFile need no handler of
    // their own.
    try {
        return loadCheckedFile(path);
    } catch (const std::exception&) {
        return kMmsxRefused;  // out of memory before the field read anything
    }
}

int ExplorerModelDataCollection::loadCheckedFile(const QString& path)
{
    // The image the field writes now gives the size and header that a file
    // of this field's root must have; anything else never reaches the field.
    QTemporaryDir scratch;
    // The folder and both files in it are removed when scratch goes out of scope, whichever return
    // is taken.
    if (!scratch.isValid()) {
        return kMmsxRefused;
    }
    const QString own = scratch.filePath(QStringLiteral("own.hmp"));
    if (hlib_failed(m_core->writeFile(QFile::encodeName(own).constData()))) {
        return kMmsxRefused;
    }
    const QByteArray ownImage = mmsxReadOwnImage(own);
    // Guards the comparison below: left() on a shorter array returns just what there is, so a
    // truncated own image could otherwise match on fewer bytes than a full header.
    if (ownImage.size() < static_cast<int>(MMS::IMAGE_HEADER_SIZE)) {
        return kMmsxRefused;
    }
    QByteArray image;
    const int read = mmsxReadImageOfSize(path, ownImage.size(), &image);
    // A file that does not open keeps its own code and logs no warning here; a wrong size, kind or
    // header is logged and refused.
    if (read == kMmsxNoFile) {
        return read;
    }
    const int header = static_cast<int>(MMS::IMAGE_HEADER_SIZE);
    if (read != 0 || image.left(header) != ownImage.left(header)) {
        explorerWarning("%s does not hold an image of %s", QFile::encodeName(path).constData(), getName());
        return kMmsxRefused;
    }
    // The field reads the checked bytes from a private copy: a file changed
    // or swapped after the check cannot reach it.
    const QString checked = scratch.filePath(QStringLiteral("checked.hmp"));
    QFile copy(checked);
    // The flush makes write errors show up here, before the field is asked to read the copy. A
    // short write counts as a failure too.
    if (!copy.open(QIODevice::WriteOnly) || copy.write(image) != image.size() || !copy.flush()) {
        return kMmsxRefused;
    }
    copy.close();
    return static_cast<int>(m_core->readFile(QFile::encodeName(checked).constData()));
}

int ExplorerModelDataCollection::getModelData(const QString& address, ExplorerModelData** out)
{
    // Cleared before anything can fail, so the caller finds null in out after every error return.
    if (out != nullptr) {
        *out = nullptr;
    }
    if (m_model == nullptr || out == nullptr) {
        return kMmsxFailed;
    }
    const QByteArray text = address.toUtf8();
    ModelFramework::IModelData* data = nullptr;
    // The length passed counts the terminating zero: "/A" is sent as 3 bytes. The other path calls
    // below do the same.
    const HResult r =
        m_model->getModelDataByPath(&data, text.constData(), static_cast<unsigned>(text.size() + 1));
    if (hlib_failed(r)) {
        return static_cast<int>(r);
    }
    // Success without an object is reported as a failure, so a result that is not a failure comes
    // with a wrapper in out.
    if (data == nullptr) {
        return kMmsxFailed;
    }
    *out = new ExplorerModelData(data);
    return static_cast<int>(r);
}

const char* ExplorerModelDataCollection::getName()
{
    if (m_model == nullptr) {
        return "";
    }
    const char* name = m_model->getName();
    // Never null, which lets loadCheckedFile pass it straight to a %s.
    return name != nullptr ? name : "";
}

int ExplorerModelDataCollection::getChildCount(const QString& path, int* error)
{
    if (m_model == nullptr) {
        mmsxSetError(error, kMmsxFailed);
        return 0;
    }
    const QByteArray text = path.toUtf8();
    HResult r = 0;
    const std::uint32_t n = m_model->getChildCount(text.constData(), static_cast<unsigned>(text.size() + 1), &r);
    mmsxSetError(error, static_cast<int>(r));
    // 0 stands for an empty node as well as a failed query; error tells them apart.
    return hlib_failed(r) ? 0 : static_cast<int>(n);
}

int ExplorerModelDataCollection::getChildName(const QString& path, int index, QString* name)
{
    // A negative index is stopped here, since -1 would become 4294967295 in the unsigned cast
    // below.
    if (m_model == nullptr || name == nullptr || index < 0) {
        return kMmsxFailed;
    }
    const QByteArray text = path.toUtf8();
    HResult r = 0;
    unsigned size = 0;
    const char* child = m_model->getChildName(text.constData(), static_cast<unsigned>(text.size() + 1),
                                              static_cast<std::uint32_t>(index), &size, &r);
    // name keeps its old content on failure. A null child with a successful result is still
    // reported as 0x80000000.
    if (hlib_failed(r) || child == nullptr) {
        return hlib_failed(r) ? static_cast<int>(r) : kMmsxFailed;
    }
    *name = QString::fromUtf8(child);
    return 0;
}

// Works in three steps: ask the model how many indices an address has, parse the address text into
// that many, then ask for the element count at level.
int ExplorerModelDataCollection::getArraySize(const QString& address, int level, int* error)
{
    if (m_model == nullptr) {
        mmsxSetError(error, kMmsxFailed);
        return 0;
    }
    HResult r = 0;
    const std::uint32_t length = m_model->getAddressLength(&r);
    // A length of 0 would leave no buffer to parse into, so it counts as a failure.
    if (hlib_failed(r) || length == 0) {
        mmsxSetError(error, hlib_failed(r) ? static_cast<int>(r) : kMmsxFailed);
        return 0;
    }
    std::vector<std::uint32_t> indices(length, 0);
    const QByteArray text = address.toUtf8();
    r = m_model->parseAddress(indices.data(), length, text.constData(), static_cast<unsigned>(text.size() + 1));
    if (hlib_failed(r)) {
        mmsxSetError(error, static_cast<int>(r));
        return 0;
    }
    // Cleared so that the code from parseAddress cannot be taken for the result of the count.
    r = 0;
    const std::uint32_t n = m_model->getIndexCount(indices.data(), length, static_cast<std::uint32_t>(level), &r);
    mmsxSetError(error, static_cast<int>(r));
    return hlib_failed(r) ? 0 : static_cast<int>(n);
}

// ---------------------------------------------------------------------------
// Conversions

QString typeToText(int code)
{
    switch (code) {
    case 1:
        return QStringLiteral("Signed BYTE");
    case 2:
        return QStringLiteral("Signed Short");
    case 4:
        return QStringLiteral("Signed Long");
    case 8:
        return QStringLiteral("Unsigned BYTE");
    case 16:
        return QStringLiteral("Unsigned Short");
    case 32:
        return QStringLiteral("Unsigned Long");
    case 64:
        return QStringLiteral("String");
    case 128:
        return QStringLiteral("float");
    default:
        return QString();
    }
}

// Text that Qt cannot parse as a number becomes 0 for the numeric codes. Unlisted codes give a
// default HVariant.
HVariant textToValue(const QString& text, int code)
{
    switch (code) {
    case 1:
        // The mask keeps the low byte and the cast reads it as signed: "200" is 0xC8 and becomes
        // -56.
        return HVariant(static_cast<std::int8_t>(text.toShort() & 0xFF));
    case 2:
        return HVariant(static_cast<std::int16_t>(text.toShort()));
    case 4:
        return HVariant(static_cast<std::int32_t>(text.toInt()));
    case 8:
        return HVariant(static_cast<std::uint8_t>(text.toUShort() & 0xFF));
    case 16:
        return HVariant(static_cast<std::uint16_t>(text.toUShort()));
    case 32:
        return HVariant(static_cast<std::uint32_t>(text.toUInt()));
    case 64: {
        // The whole text: a character may take several bytes.
        const QByteArray bytes = text.toUtf8();
        return HVariant(bytes.constData(), bytes.size());
    }
    case 128: {
        HVariant v;
        (void)v.setFloat(text.toFloat());
        return v;
    }
    default:
        return HVariant();
    }
}

QString valueToText(const HVariant& value)
{
    switch (value.getType()) {
    case HVariant::Int32:
        return QString::number(value.toInt());
    case HVariant::UInt32:
        // toInt returns the 32 bits as signed, so 4294967295 arrives as -1; the cast restores it
        // before it is printed.
        return QString::number(static_cast<std::uint32_t>(value.toInt()));
    case HVariant::String:
        return value.toString() != nullptr ? QString::fromUtf8(value.toString()) : QString();
    case HVariant::Float:
        // Six significant digits hide the noise of widening a float: 0.1f prints as "0.1".
        return QString::number(static_cast<double>(value.toFloat()), 'g', 6);
    default:
        return QString();
    }
}

QString hexText(const QString& decimalText, int code)
{
    bool ok = false;
    const qlonglong n = decimalText.toLongLong(&ok);
    // Reached by text that is no number or is above the signed 64-bit range; the mask 0x3F covers
    // the six integer codes. "18446744073709551615" is cut to its low 32 bits, 4294967295, which
    // parses at once in the second call, so the recursion goes one level deep.
    if (!ok && (code & 0x3F) != 0) {
        const qulonglong u = decimalText.toULongLong(&ok);
        if (!ok) {
            return decimalText;
        }
        return hexText(QString::number(static_cast<qlonglong>(u & 0xFFFFFFFFull)), code);
    }
    // The longest form, "0x" with eight digits, needs 11 bytes including the zero.
    char buffer[16] = {};
    // The mask gives negative numbers their two's complement form at the width of the type: "-1"
    // becomes "0xFF" for code 1 and "0xFFFF" for code 2.
    switch (code) {
    case 1:
    case 8:
        (void)std::snprintf(buffer, sizeof buffer, "0x%02X", static_cast<unsigned>(n & 0xFF));
        break;
    case 2:
    case 16:
        (void)std::snprintf(buffer, sizeof buffer, "0x%04X", static_cast<unsigned>(n & 0xFFFF));
        break;
    case 4:
    case 32:
        (void)std::snprintf(buffer, sizeof buffer, "0x%08X", static_cast<unsigned>(n & 0xFFFFFFFF));
        break;
    default:
        return decimalText;
    }
    return QString::fromLatin1(buffer);
}

}  // namespace UI
