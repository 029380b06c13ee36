/*
 * Serves the model framework's parameter calls from one memory address. The value, type, text and
 * attribute calls share a gate, isReady, which turns a null or unbound address into an error and a
 * neutral return value before the address is asked anything; isWritable checks for null alone.
 * Behind the gate the handling of failures differs: getValue hands on the address's own result,
 * setValue folds failures into one code, and the attribute reads report 0. The adapter keeps no
 * parameter data, just the last address text, which getAddress and getAddressSize both refresh.
 */
#include "mmsf_ModelDataAdapter.h"

#include "mmsf_MMSAddress.h"

#include "ModelFrameworkResult.h"
#include "hlib_variant.h"
#include "mms_types.h"

#include <memory>

namespace MMSFUNC {

namespace {

constexpr HResult kMdaNotAvailable = ModelFramework::MF_E_NO_SOURCE;

// The framework's type bit of a memory type code; 0 for a code it has none
// for (a bit parameter, for instance).
int mdaTypeBit(std::uint32_t code)
{
    switch (code) {
    // "No type" has a bit of its own, so getType reports success for it; an unlisted code gives 0,
    // which getType turns into the not-available code.
    case MMS::TYPE_NONE:
        return ModelFramework::MF_TYPE_NODE;
    case MMS::TYPE_INT8:
        return ModelFramework::MF_TYPE_INT8;
    case MMS::TYPE_INT16:
        return ModelFramework::MF_TYPE_INT16;
    case MMS::TYPE_INT32:
        return ModelFramework::MF_TYPE_INT32;
    case MMS::TYPE_UINT8:
        return ModelFramework::MF_TYPE_UINT8;
    case MMS::TYPE_UINT16:
        return ModelFramework::MF_TYPE_UINT16;
    case MMS::TYPE_UINT32:
        return ModelFramework::MF_TYPE_UINT32;
    case MMS::TYPE_STRING:
        return ModelFramework::MF_TYPE_STRING;
    case MMS::TYPE_REAL:
        return ModelFramework::MF_TYPE_FLOAT;
    default:
        return 0;
    }
}

}  // namespace

bool ModelDataAdapter::isReady() const
{
    // The null test must come first, as depth() is called through the pointer. Depth 0 means the
    // address is bound to nothing.
    return m_address != nullptr && m_address->depth() > 0;
}

int ModelDataAdapter::getStatus()
{
    return isReady() ? ModelFramework::MF_STATUS_PARAMETER : ModelFramework::MF_STATUS_DETACHED;
}

bool ModelDataAdapter::isWritable(unsigned writer)
{
    // Without an address the answer is true, yet setValue still refuses the write.
    if (m_address == nullptr) {
        return true;
    }
    return m_address->isWritable(writer);
}

int ModelDataAdapter::getType(HResult* err)
{
    if (!isReady()) {
        ModelFramework::setError(err, kMdaNotAvailable);
        return ModelFramework::MF_TYPE_NODE;
    }
    // A failed query reads as "no type" (code 0).
    const int bit = mdaTypeBit(m_address->getType());
    ModelFramework::setError(err, bit == 0 ? kMdaNotAvailable : 0u);
    return bit;
}

const char* ModelDataAdapter::getAddress(HResult* err)
{
    if (!isReady()) {
        ModelFramework::setError(err, kMdaNotAvailable);
        return nullptr;
    }
    const std::uint32_t size = m_address->getAddressTextSize();
    if (size != 0) {
        // The buffer starts zeroed and assign stops at the first zero, so no tail behind the text
        // is taken.
        std::unique_ptr<char[]> buffer(new char[size]());
        if (!hlib_failed(m_address->getAddressText(buffer.get(), size))) {
            // The copy in m_text outlives the local buffer, which is why its pointer can be
            // returned.
            m_text.assign(buffer.get());
        }
    }
    ModelFramework::setError(err, 0);
    return m_text.c_str();
}

unsigned ModelDataAdapter::getAddressSize(HResult* err)
{
    if (!isReady()) {
        ModelFramework::setError(err, kMdaNotAvailable);
        return 0;
    }
    // Refreshes m_text, so a pointer from an earlier getAddress must not be used after this. The
    // size leaves out the terminating zero: "A/B" gives 3, and a copy needs 4 bytes.
    const char* text = getAddress(err);
    return text != nullptr ? static_cast<unsigned>(m_text.size()) : 0u;
}

HResult ModelDataAdapter::getIndices(std::vector<unsigned>& indices)
{
    // Emptied before the gate, so a refused call leaves no indices of an earlier one behind.
    indices.clear();
    if (!isReady()) {
        return 0x80000000u;
    }
    for (std::uint32_t level = 0; level < m_address->depth(); ++level) {
        indices.push_back(static_cast<unsigned>(m_address->getIndex(level)));
    }
    return 0;
}

HResult ModelDataAdapter::setValue(const HVariant& value, unsigned writer)
{
    if (!isReady()) {
        return kMdaNotAvailable;
    }
    // The writer is cut to its low 8 bits: 257 reaches the address as 1.
    const HResult r = m_address->setValue(value, static_cast<std::uint8_t>(writer), true, 0, 0);
    return hlib_failed(r) ? kMdaNotAvailable : 0u;
}

HVariant ModelDataAdapter::getValue(bool clear, unsigned char* writerOut, HResult* err)
{
    if (!isReady()) {
        ModelFramework::setError(err, kMdaNotAvailable);
        return HVariant(static_cast<std::uint32_t>(0));
    }
    HVariant value;
    // The value is returned even when this fails, so a caller has to look at err to tell.
    const HResult r = m_address->getValue(&value, writerOut, clear, 0);
    ModelFramework::setError(err, r);
    return value;
}

HVariant ModelDataAdapter::readAttribute(Attribute attribute, HResult* err)
{
    if (!isReady()) {
        ModelFramework::setError(err, kMdaNotAvailable);
        return HVariant(static_cast<std::uint32_t>(0));
    }
    // A failure of the address leaves the value empty and the result 0.
    ModelFramework::setError(err, 0);
    HVariant value;
    // A fresh empty variant goes back, not whatever a failed getter left in value.
    if (hlib_failed((m_address->*attribute)(&value))) {
        return HVariant();
    }
    return value;
}

HVariant ModelDataAdapter::getDefault(HResult* err)
{
    // The cast fixes the signature that readAttribute calls through.
    return readAttribute(static_cast<Attribute>(&MMSAddress::getDefault), err);
}

HVariant ModelDataAdapter::getNominal(HResult* err)
{
    return readAttribute(static_cast<Attribute>(&MMSAddress::getNominal), err);
}

HVariant ModelDataAdapter::getMinimum(HResult* err)
{
    return readAttribute(static_cast<Attribute>(&MMSAddress::getMinimum), err);
}

HVariant ModelDataAdapter::getMaximum(HResult* err)
{
    return readAttribute(static_cast<Attribute>(&MMSAddress::getMaximum), err);
}

HVariant ModelDataAdapter::getStep(HResult* err)
{
    return readAttribute(static_cast<Attribute>(&MMSAddress::getStep), err);
}

int ModelDataAdapter::getScaling(HResult* err)
{
    if (!isReady()) {
        ModelFramework::setError(err, kMdaNotAvailable);
        return 1;
    }
    // The start value is what a failed query leaves if it writes nothing, the same 1 as for an
    // unready adapter.
    std::int32_t scaling = 1;
    (void)m_address->getScaling(&scaling);
    ModelFramework::setError(err, 0);
    return scaling;
}

int ModelDataAdapter::getKind(HResult* err)
{
    if (!isReady()) {
        ModelFramework::setError(err, kMdaNotAvailable);
        return 0;
    }
    std::int32_t kind = 0;
    (void)m_address->getKind(&kind);
    ModelFramework::setError(err, 0);
    return kind;
}

HResult ModelDataAdapter::addObserver(ModelFramework::IModelDataObserver* /*observer*/)
{
    // The observer is not kept, so a caller that needs fresh values has to read them again itself.
    return 0;
}

HResult ModelDataAdapter::removeObserver(ModelFramework::IModelDataObserver* /*observer*/)
{
    return 0;
}

HResult ModelDataAdapter::release()
{
    return 0;
}

}  // namespace MMSFUNC
