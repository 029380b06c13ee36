/*
 * Turns one table of operation signatures into whatever code the including source needs, by
 * calling a macro X of its choice once for each row. The parameter and argument lists stand in
 * parentheses, so the commas inside them do not split the row and X can paste a list directly
 * after a function name. The two argument lists differ only in rootName: one suits a call on a
 * root already found, the other a call that passes the name on. Rows carry no separator, so X
 * supplies its own semicolon or body, and the types named in a row must be declared where X's
 * output uses them. The main table ends by expanding the node table, which may be defined below it
 * because macro bodies are expanded only at the point of use.
 */
#pragma once

// The memory-field operations that go to one named root unchanged:
// X(name, lock level, field states, parameters, root arguments, all arguments).
// A null root name selects the first root. Lock levels and state masks are
// those of mms_IField.h. Included only by the field headers and sources.
#define MMS_FIELD_ROOT_OPS(X)                                                                                        \
    X(getRootState, 1, 6, (const char* rootName, std::uint8_t* state), (state), (rootName, state))                   \
    X(setOrderNotifier, 5, 4, (const char* rootName, ISetOrderNotify* target), (target), (rootName, target))         \
    X(setFieldName, 1, 2, (const char* rootName, const char* name), (name), (rootName, name))                        \
    X(setVersion, 1, 2, (const char* rootName, const char* version), (version), (rootName, version))                 \
    X(addCollection, 5, 2,                                                                                           \
      (std::uint32_t* outId, const char* rootName, const std::uint32_t* ids, std::uint32_t count, const char* name,  \
       std::uint32_t arraySize),                                                                                     \
      (outId, ids, count, name, arraySize), (outId, rootName, ids, count, name, arraySize))                          \
    X(addCollectionByPath, 5, 2,                                                                                     \
      (std::uint32_t* outId, const char* rootName, const char* path, std::uint32_t pathLen, const char* name,        \
       std::uint32_t arraySize),                                                                                     \
      (outId, path, pathLen, name, arraySize), (outId, rootName, path, pathLen, name, arraySize))                    \
    X(addParameter, 5, 2,                                                                                            \
      (std::uint32_t* outId, const char* rootName, const std::uint32_t* ids, std::uint32_t count, const char* name,  \
       std::uint32_t arraySize, std::uint32_t type, const HVariant* minimum, const HVariant* maximum,                \
       const HVariant* defaultValue, const HVariant* step, const HVariant* nominal, const char* unit,                \
       std::uint32_t unitSize, std::uint32_t scaling, std::uint32_t kind),                                           \
      (outId, ids, count, name, arraySize, type, minimum, maximum, defaultValue, step, nominal, unit, unitSize,       \
       scaling, kind),                                                                                               \
      (outId, rootName, ids, count, name, arraySize, type, minimum, maximum, defaultValue, step, nominal, unit,       \
       unitSize, scaling, kind))                                                                                     \
    X(addParameterByPath, 5, 2,                                                                                      \
      (std::uint32_t* outId, const char* rootName, const char* path, std::uint32_t pathLen, const char* name,        \
       std::uint32_t arraySize, std::uint32_t type, const HVariant* minimum, const HVariant* maximum,                \
       const HVariant* defaultValue, const HVariant* step, const HVariant* nominal, const char* unit,                \
       std::uint32_t unitSize, std::uint32_t scaling, std::uint32_t kind),                                           \
      (outId, path, pathLen, name, arraySize, type, minimum, maximum, defaultValue, step, nominal, unit, unitSize,    \
       scaling, kind),                                                                                               \
      (outId, rootName, path, pathLen, name, arraySize, type, minimum, maximum, defaultValue, step, nominal, unit,    \
       unitSize, scaling, kind))                                                                                     \
    X(resolvePath, 1, 4,                                                                                             \
      (std::uint32_t* outIds, std::uint32_t* outCount, std::uint32_t maxCount, const char* rootName,                 \
       const char* text, std::uint32_t textLen),                                                                     \
      (outIds, outCount, maxCount, text, textLen), (outIds, outCount, maxCount, rootName, text, textLen))            \
    X(buildPathText, 1, 4,                                                                                           \
      (char* buffer, std::uint32_t size, const char* rootName, const std::uint32_t* ids, std::uint32_t count,        \
       bool withRoot),                                                                                               \
      (buffer, size, ids, count, withRoot), (buffer, size, rootName, ids, count, withRoot))                          \
    X(findByItemNumber, 1, 4,                                                                                        \
      (std::uint32_t* outIds, std::uint32_t* outCount, std::uint32_t maxCount, const char* rootName,                 \
       std::uint32_t item),                                                                                          \
      (outIds, outCount, maxCount, item), (outIds, outCount, maxCount, rootName, item))                              \
    X(getItemNumber, 1, 4, (std::uint32_t* out, const char* rootName, const std::uint32_t* ids, std::uint32_t count), \
      (out, ids, count), (out, rootName, ids, count))                                                                \
    X(findByOrdinal, 1, 4,                                                                                           \
      (std::uint32_t* outIds, std::uint32_t* outIndices, std::uint32_t* outCount, std::uint32_t maxCount,            \
       const char* rootName, std::uint32_t ordinal),                                                                 \
      (outIds, outIndices, outCount, maxCount, ordinal), (outIds, outIndices, outCount, maxCount, rootName, ordinal)) \
    X(findPathByOrdinal, 1, 4,                                                                                       \
      (char* buffer, std::uint32_t size, std::uint32_t* outIndices, std::uint32_t* outCount, std::uint32_t maxCount, \
       const char* rootName, std::uint32_t ordinal, bool withRoot),                                                  \
      (buffer, size, outIndices, outCount, maxCount, ordinal, withRoot),                                             \
      (buffer, size, outIndices, outCount, maxCount, rootName, ordinal, withRoot))                                   \
    X(adjustValue, 1, 4,                                                                                             \
      (HVariant* value, const char* rootName, const std::uint32_t* ids, std::uint32_t count, std::uint32_t flags),   \
      (value, ids, count, flags), (value, rootName, ids, count, flags))                                              \
    X(adjustValueByPath, 1, 4,                                                                                       \
      (HVariant* value, const char* rootName, const char* path, std::uint32_t pathLen, std::uint32_t flags),         \
      (value, path, pathLen, flags), (value, rootName, path, pathLen, flags))                                        \
    X(testDirty, 2, 4,                                                                                               \
      (bool* out, const char* rootName, const std::uint32_t* ids, const std::uint32_t* indices, std::uint32_t count, \
       bool clear, std::uint32_t key),                                                                               \
      (out, ids, indices, count, clear, key), (out, rootName, ids, indices, count, clear, key))                       \
    X(testDirtyByPath, 2, 4,                                                                                         \
      (bool* out, const char* rootName, const char* path, std::uint32_t pathLen, const std::uint32_t* indices,       \
       std::uint32_t indexCount, bool clear, std::uint32_t key),                                                     \
      (out, path, pathLen, indices, indexCount, clear, key), (out, rootName, path, pathLen, indices, indexCount,     \
                                                              clear, key))                                           \
    X(testImportFlags, 2, 4,                                                                                         \
      (bool* out, const char* rootName, const std::uint32_t* ids, const std::uint32_t* indices, std::uint32_t count, \
       bool clear, std::uint32_t key),                                                                               \
      (out, ids, indices, count, clear, key), (out, rootName, ids, indices, count, clear, key))                       \
    X(testImportFlagsByPath, 2, 4,                                                                                   \
      (bool* out, const char* rootName, const char* path, std::uint32_t pathLen, const std::uint32_t* indices,       \
       std::uint32_t indexCount, bool clear, std::uint32_t key),                                                     \
      (out, path, pathLen, indices, indexCount, clear, key), (out, rootName, path, pathLen, indices, indexCount,     \
                                                              clear, key))                                           \
    X(registerLink, 5, 2,                                                                                            \
      (ILinkPlugin* plugin, const char* rootName, const std::uint32_t* ids, std::uint32_t count),                    \
      (plugin, ids, count), (plugin, rootName, ids, count))                                                          \
    X(registerLinkByPath, 5, 2,                                                                                      \
      (ILinkPlugin* plugin, const char* rootName, const char* path, std::uint32_t pathLen), (plugin, path, pathLen), \
      (plugin, rootName, path, pathLen))                                                                             \
    X(unregisterLink, 5, 2, (const char* rootName, const std::uint32_t* ids, std::uint32_t count), (ids, count),     \
      (rootName, ids, count))                                                                                        \
    X(unregisterLinkByPath, 5, 2, (const char* rootName, const char* path, std::uint32_t pathLen), (path, pathLen),  \
      (rootName, path, pathLen))                                                                                     \
    X(getLink, 1, 6, (ILinkPlugin** out, const char* rootName, const std::uint32_t* ids, std::uint32_t count),      \
      (out, ids, count), (out, rootName, ids, count))                                                                \
    X(getLinkByPath, 1, 6, (ILinkPlugin** out, const char* rootName, const char* path, std::uint32_t pathLen),      \
      (out, path, pathLen), (out, rootName, path, pathLen))                                                          \
    X(getTagCounts, 1, 4, (std::uint32_t* collections, std::uint32_t* parameters, const char* rootName),             \
      (collections, parameters), (collections, parameters, rootName))                                                \
    X(getFieldName, 1, 4, (char* out24, const char* rootName), (out24), (out24, rootName))                           \
    X(getVersion, 1, 4, (char* out12, const char* rootName), (out12), (out12, rootName))                             \
    X(getDepth, 1, 4, (std::uint32_t* out, const char* rootName), (out), (out, rootName))                            \
    X(getDataSize, 1, 4, (std::uint32_t* out, const char* rootName), (out), (out, rootName))                         \
    X(getMaxPathTextSize, 1, 4, (std::uint32_t* out, const char* rootName, bool withRoot), (out, withRoot),          \
      (out, rootName, withRoot))                                                                                     \
    X(getPathTextSize, 1, 4,                                                                                         \
      (std::uint32_t* out, const char* rootName, const std::uint32_t* ids, std::uint32_t count, bool withRoot),      \
      (out, ids, count, withRoot), (out, rootName, ids, count, withRoot))                                            \
    X(hasImportFlags, 2, 4, (bool* out, const char* rootName, std::uint32_t key), (out, key), (out, rootName, key))  \
    X(getImageSize, 1, 4,                                                                                            \
      (std::uint32_t* out, const char* rootName, const std::uint32_t* ids, std::uint32_t count, bool wholeArray),    \
      (out, ids, count, wholeArray), (out, rootName, ids, count, wholeArray))                                        \
    X(getImageSizeByPath, 1, 4,                                                                                      \
      (std::uint32_t* out, const char* rootName, const char* path, std::uint32_t pathLen, bool wholeArray),          \
      (out, path, pathLen, wholeArray), (out, rootName, path, pathLen, wholeArray))                                  \
    X(getValue, 2, 4,                                                                                                \
      (HVariant* out, std::uint8_t* outWriter, const char* rootName, const std::uint32_t* ids,                       \
       const std::uint32_t* indices, std::uint32_t count, bool clear, std::uint32_t key),                            \
      (out, outWriter, ids, indices, count, clear, key), (out, outWriter, rootName, ids, indices, count, clear, key)) \
    X(getValueByPath, 2, 4,                                                                                          \
      (HVariant* out, std::uint8_t* outWriter, const char* rootName, const char* path, std::uint32_t pathLen,        \
       const std::uint32_t* indices, std::uint32_t indexCount, bool clear, std::uint32_t key),                       \
      (out, outWriter, path, pathLen, indices, indexCount, clear, key),                                              \
      (out, outWriter, rootName, path, pathLen, indices, indexCount, clear, key))                                    \
    X(getValues, 2, 4,                                                                                               \
      (HVariantArray* values, std::uint8_t* outWriters, std::uint32_t expectedCount, const char* rootName,           \
       const std::uint32_t* ids, const std::uint32_t* lower, const std::uint32_t* upper, std::uint32_t count,        \
       bool clear, std::uint32_t key),                                                                               \
      (values, outWriters, expectedCount, ids, lower, upper, count, clear, key),                                     \
      (values, outWriters, expectedCount, rootName, ids, lower, upper, count, clear, key))                           \
    X(getValuesByPath, 2, 4,                                                                                         \
      (HVariantArray* values, std::uint8_t* outWriters, std::uint32_t expectedCount, const char* rootName,           \
       const char* path, std::uint32_t pathLen, const std::uint32_t* lower, const std::uint32_t* upper,              \
       std::uint32_t indexCount, bool clear, std::uint32_t key),                                                     \
      (values, outWriters, expectedCount, path, pathLen, lower, upper, indexCount, clear, key),                      \
      (values, outWriters, expectedCount, rootName, path, pathLen, lower, upper, indexCount, clear, key))            \
    X(findNextDirty, 2, 4,                                                                                           \
      (std::uint32_t* outIds, std::uint32_t* outIndices, std::uint32_t* outCount, std::uint32_t maxCount,            \
       const char* rootName, const std::uint32_t* startIds, const std::uint32_t* startIndices,                       \
       std::uint32_t startCount, bool clear, std::uint32_t key),                                                     \
      (outIds, outIndices, outCount, maxCount, startIds, startIndices, startCount, clear, key),                      \
      (outIds, outIndices, outCount, maxCount, rootName, startIds, startIndices, startCount, clear, key))            \
    X(findNextDirtyText, 2, 4,                                                                                       \
      (char* buffer, std::uint32_t size, std::uint32_t* outIndices, std::uint32_t* outCount, std::uint32_t maxCount, \
       const char* rootName, const std::uint32_t* startIds, const std::uint32_t* startIndices,                       \
       std::uint32_t startCount, bool clear, std::uint32_t key, bool withRoot),                                      \
      (buffer, size, outIndices, outCount, maxCount, startIds, startIndices, startCount, clear, key, withRoot),      \
      (buffer, size, outIndices, outCount, maxCount, rootName, startIds, startIndices, startCount, clear, key,       \
       withRoot))                                                                                                    \
    X(findNextDirtyElementByPath, 2, 4,                                                                              \
      (std::uint32_t* outIndices, std::uint32_t* outCount, std::uint32_t maxCount, const char* rootName,             \
       const char* path, std::uint32_t pathLen, const std::uint32_t* indices, std::uint32_t indexCount, bool clear,  \
       std::uint32_t key),                                                                                           \
      (outIndices, outCount, maxCount, path, pathLen, indices, indexCount, clear, key),                              \
      (outIndices, outCount, maxCount, rootName, path, pathLen, indices, indexCount, clear, key))                    \
    X(drainDirty, 2, 4, (MMS::DirtyDrain * drain, const char* rootName, std::uint32_t key), (drain, key),          \
      (drain, rootName, key))                                                                                        \
    X(findNextImport, 2, 4,                                                                                          \
      (std::uint32_t* outIds, std::uint32_t* outIndices, std::uint32_t* outCount, std::uint32_t maxCount,            \
       const char* rootName, const std::uint32_t* startIds, const std::uint32_t* startIndices,                       \
       std::uint32_t startCount, bool clear, std::uint32_t key),                                                     \
      (outIds, outIndices, outCount, maxCount, startIds, startIndices, startCount, clear, key),                      \
      (outIds, outIndices, outCount, maxCount, rootName, startIds, startIndices, startCount, clear, key))            \
    X(findNextImportText, 2, 4,                                                                                      \
      (char* buffer, std::uint32_t size, std::uint32_t* outIndices, std::uint32_t* outCount, std::uint32_t maxCount, \
       const char* rootName, const std::uint32_t* startIds, const std::uint32_t* startIndices,                       \
       std::uint32_t startCount, bool clear, std::uint32_t key, bool withRoot),                                      \
      (buffer, size, outIndices, outCount, maxCount, startIds, startIndices, startCount, clear, key, withRoot),      \
      (buffer, size, outIndices, outCount, maxCount, rootName, startIds, startIndices, startCount, clear, key,       \
       withRoot))                                                                                                    \
    MMS_FIELD_NODE_OPS(X)

// Node attribute reads (control level, running field).
#define MMS_FIELD_NODE_OP(X, name, OutT)                                                                             \
    X(name, 1, 4, (OutT out, const char* rootName, const std::uint32_t* ids, std::uint32_t count), (out, ids, count), \
      (out, rootName, ids, count))
// The form that finds the node by path text and length instead of an id list. OutT is pasted in
// front of out, so it has to be the whole pointer type: with getTypeByPath and std::uint32_t* the
// row becomes X(getTypeByPath, 1, 4, (std::uint32_t* out, const char* rootName, const char* path,
// std::uint32_t pathLen), (out, path, pathLen), (out, rootName, path, pathLen)). Lock level 1 and
// state mask 4 are fixed here, so an operation that needs other values, or one more parameter, has
// to be written as a full X row.
#define MMS_FIELD_NODE_PATH_OP(X, name, OutT)                                                                        \
    X(name, 1, 4, (OutT out, const char* rootName, const char* path, std::uint32_t pathLen), (out, path, pathLen),   \
      (out, rootName, path, pathLen))

// Expanded by the last line of MMS_FIELD_ROOT_OPS, so a row added here reaches every use of that
// table, and each class or source that expands it then needs the matching function. An attribute
// normally takes two rows, one by ids and one by path, and both must name the same output type.
// getChildNameByPath is written out in full because its extra childId does not fit the path
// helper; it stands where a path form of getName would be. The rows with a char* output pass no
// buffer length, so the callee cannot learn the size of the caller's buffer from the call.
#define MMS_FIELD_NODE_OPS(X)                                                                                        \
    MMS_FIELD_NODE_OP(X, getChildCount, std::uint32_t*)                                                              \
    MMS_FIELD_NODE_PATH_OP(X, getChildCountByPath, std::uint32_t*)                                                   \
    MMS_FIELD_NODE_OP(X, getName, char*)                                                                             \
    X(getChildNameByPath, 1, 4,                                                                                      \
      (char* out24, const char* rootName, const char* path, std::uint32_t pathLen, std::uint32_t childId),           \
      (out24, path, pathLen, childId), (out24, rootName, path, pathLen, childId))                                    \
    MMS_FIELD_NODE_OP(X, getArraySize, std::uint32_t*)                                                               \
    MMS_FIELD_NODE_PATH_OP(X, getArraySizeByPath, std::uint32_t*)                                                    \
    MMS_FIELD_NODE_OP(X, getNodeKind, std::uint32_t*)                                                                \
    MMS_FIELD_NODE_PATH_OP(X, getNodeKindByPath, std::uint32_t*)                                                     \
    MMS_FIELD_NODE_OP(X, getOrdinalsPerElement, std::uint32_t*)                                                      \
    MMS_FIELD_NODE_PATH_OP(X, getOrdinalsPerElementByPath, std::uint32_t*)                                           \
    MMS_FIELD_NODE_OP(X, getFlagsPerElement, std::uint32_t*)                                                         \
    MMS_FIELD_NODE_PATH_OP(X, getFlagsPerElementByPath, std::uint32_t*)                                              \
    MMS_FIELD_NODE_OP(X, getElementSize, std::uint32_t*)                                                             \
    MMS_FIELD_NODE_PATH_OP(X, getElementSizeByPath, std::uint32_t*)                                                  \
    MMS_FIELD_NODE_OP(X, getParameterInfo, ParameterInfo*)                                                           \
    MMS_FIELD_NODE_PATH_OP(X, getParameterInfoByPath, ParameterInfo*)                                                \
    MMS_FIELD_NODE_OP(X, getType, std::uint32_t*)                                                                    \
    MMS_FIELD_NODE_PATH_OP(X, getTypeByPath, std::uint32_t*)                                                         \
    MMS_FIELD_NODE_OP(X, getMinimum, HVariant*)                                                                      \
    MMS_FIELD_NODE_PATH_OP(X, getMinimumByPath, HVariant*)                                                           \
    MMS_FIELD_NODE_OP(X, getMaximum, HVariant*)                                                                      \
    MMS_FIELD_NODE_PATH_OP(X, getMaximumByPath, HVariant*)                                                           \
    MMS_FIELD_NODE_OP(X, getDefault, HVariant*)                                                                      \
    MMS_FIELD_NODE_PATH_OP(X, getDefaultByPath, HVariant*)                                                           \
    MMS_FIELD_NODE_OP(X, getStep, HVariant*)                                                                         \
    MMS_FIELD_NODE_PATH_OP(X, getStepByPath, HVariant*)                                                              \
    MMS_FIELD_NODE_OP(X, getNominal, HVariant*)                                                                      \
    MMS_FIELD_NODE_PATH_OP(X, getNominalByPath, HVariant*)                                                           \
    MMS_FIELD_NODE_OP(X, getUnitSize, std::uint32_t*)                                                                \
    MMS_FIELD_NODE_PATH_OP(X, getUnitSizeByPath, std::uint32_t*)                                                     \
    MMS_FIELD_NODE_OP(X, getUnit, char*)                                                                             \
    MMS_FIELD_NODE_PATH_OP(X, getUnitByPath, char*)                                                                  \
    MMS_FIELD_NODE_OP(X, getScaling, std::uint32_t*)                                                                 \
    MMS_FIELD_NODE_PATH_OP(X, getScalingByPath, std::uint32_t*)                                                      \
    MMS_FIELD_NODE_OP(X, getKind, std::uint32_t*)                                                                    \
    MMS_FIELD_NODE_PATH_OP(X, getKindByPath, std::uint32_t*)                                                         \
    MMS_FIELD_NODE_OP(X, getNodeMemoryInfo, RootMemoryInfo*)                                                         \
    MMS_FIELD_NODE_PATH_OP(X, getNodeMemoryInfoByPath, RootMemoryInfo*)
