/*
 * Forwards the IModelData interface to one held handle and owns exactly one request of it. Each
 * operation first tests m_data: with a handle the call and its result pass through unchanged,
 * without one the caller gets a fixed neutral answer. The request is given back once, by reset, by
 * release or by the destructor, whichever comes first.
 */
#include "TempModelData.h"

#include "ModelFrameworkResult.h"

namespace ModelFramework {

TempModelData::~TempModelData()
{
    // The result is dropped because a destructor has no way to report it.
    if (m_data != nullptr) {
        (void)m_data->release();
    }
}

void TempModelData::reset(IModelData* data)
{
    // The holder takes over the new request first, so that giving back the
    // old one never ends a handle that both name (requests of one address
    // answer one handle, one holder each).
    IModelData* old = m_data;
    // Passing the handle already held needs a second request for it: the old request is released
    // below while m_data goes on naming the handle.
    m_data = data;
    if (old != nullptr) {
        (void)old->release();
    }
}

int TempModelData::getStatus()
{
    return m_data != nullptr ? m_data->getStatus() : MF_STATUS_DETACHED;
}

bool TempModelData::isWritable(unsigned writer)
{
    // An empty holder answers true, yet its setValue returns MF_E_NO_SOURCE, so true alone does
    // not promise that a write succeeds.
    return m_data != nullptr ? m_data->isWritable(writer) : true;
}

int TempModelData::getType(HResult* err)
{
    if (m_data == nullptr) {
        setError(err, MF_E_NO_SOURCE);
        return 0;
    }
    return m_data->getType(err);
}

const char* TempModelData::getAddress(HResult* err)
{
    if (m_data == nullptr) {
        setError(err, MF_E_NO_SOURCE);
        return nullptr;
    }
    return m_data->getAddress(err);
}

unsigned TempModelData::getAddressSize(HResult* err)
{
    if (m_data == nullptr) {
        setError(err, MF_E_NO_SOURCE);
        return 0;
    }
    return m_data->getAddressSize(err);
}

HResult TempModelData::getIndices(std::vector<unsigned>& indices)
{
    if (m_data == nullptr) {
        // Emptied so that a caller reusing the vector does not take the indices of an earlier
        // element for this one's.
        indices.clear();
        return MF_E_NO_SOURCE;
    }
    return m_data->getIndices(indices);
}

HResult TempModelData::setValue(const HVariant& value, unsigned writer)
{
    return m_data != nullptr ? m_data->setValue(value, writer) : MF_E_NO_SOURCE;
}

HVariant TempModelData::getValue(bool clear, unsigned char* writerOut, HResult* err)
{
    // Without a handle writerOut is left untouched, so callers should initialise it.
    if (m_data == nullptr) {
        setError(err, MF_E_NO_SOURCE);
        return HVariant();
    }
    return m_data->getValue(clear, writerOut, err);
}

// One body for the getters whose neutral answer is an empty variant. getStep stays outside because
// its neutral answer is 1.
#define MF_TEMP_VARIANT_GETTER(name)                \
    HVariant TempModelData::name(HResult* err)      \
    {                                               \
        if (m_data == nullptr) {                    \
            setError(err, MF_E_NO_SOURCE);          \
            return HVariant();                      \
        }                                           \
        return m_data->name(err);                   \
    }

MF_TEMP_VARIANT_GETTER(getDefault)
MF_TEMP_VARIANT_GETTER(getNominal)
MF_TEMP_VARIANT_GETTER(getMinimum)
MF_TEMP_VARIANT_GETTER(getMaximum)

#undef MF_TEMP_VARIANT_GETTER

int TempModelData::getScaling(HResult* err)
{
    if (m_data == nullptr) {
        setError(err, MF_E_NO_SOURCE);
        return 1;
    }
    return m_data->getScaling(err);
}

HVariant TempModelData::getStep(HResult* err)
{
    if (m_data == nullptr) {
        setError(err, MF_E_NO_SOURCE);
        return HVariant(static_cast<std::int32_t>(1));
    }
    return m_data->getStep(err);
}

int TempModelData::getKind(HResult* err)
{
    if (m_data == nullptr) {
        setError(err, MF_E_NO_SOURCE);
        return 0;
    }
    return m_data->getKind(err);
}

HResult TempModelData::addObserver(IModelDataObserver* observer)
{
    return m_data != nullptr ? m_data->addObserver(observer) : MF_E_NO_SOURCE;
}

HResult TempModelData::removeObserver(IModelDataObserver* observer)
{
    return m_data != nullptr ? m_data->removeObserver(observer) : MF_E_NO_SOURCE;
}

HResult TempModelData::release()
{
    if (m_data == nullptr) {
        return MF_E_NO_SOURCE;
    }
    IModelData* data = m_data;
    // Forgotten before the call, so that neither the destructor nor a call coming back into this
    // holder during the release can give the request back twice.
    m_data = nullptr;
    return data->release();
}

}  // namespace ModelFramework
