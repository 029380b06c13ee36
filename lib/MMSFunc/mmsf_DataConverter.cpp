/*
 * Hands field conversions to one implementation object, made by a factory kept in a global atomic
 * pointer. The constructor reads that pointer once, so the factory must be installed before a
 * DataConverter is made; a later change does not reach existing objects.
 */
#include "mmsf_DataConverter.h"

#include <atomic>

namespace MMSFUNC {

namespace {

std::atomic<DataConverterImplMaker> g_dataConverterMaker{nullptr};

}  // namespace

void setDataConverterImplMaker(DataConverterImplMaker maker)
{
    g_dataConverterMaker.store(maker);
}

DataConverter::DataConverter()
{
    const DataConverterImplMaker maker = g_dataConverterMaker.load();
    m_impl.reset(maker != nullptr ? maker() : nullptr);
    if (m_impl != nullptr) {
        (void)m_impl->init();
    }
}

HResult DataConverter::convert(std::uint32_t flags, std::uint32_t fieldIndex, MMS::Field* field,
                               std::uint32_t version, std::uint32_t ignored, const IDataContainer* container)
{
    if (m_impl == nullptr) {
        return 0x80000002u;
    }
    return m_impl->convertField(flags, fieldIndex, field, version, ignored, container);
}

}  // namespace MMSFUNC
