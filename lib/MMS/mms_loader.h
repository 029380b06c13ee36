#pragma once

#include "mms_IField.h"
#include "mms_types.h"

#include <cstdint>

// The definition loader: reads an XML definition document in 256-byte pieces
// with Expat and turns each element into calls on the target field
// (defineRoot, setFieldName, setVersion, addCollection, addParameter).
// Results: 0; 0x80010000 missing argument (or a field failure with low byte 2);
// 0x80010010 read or parse failure, or a recorded error; 0x80010011 the final
// finish/start failed; 0x80010020 the file cannot be opened; 0x80010080 no
// parser or memory (or a field failure with low byte 3).
namespace MMS {

// Load modes.
constexpr std::uint32_t LOAD_CALLER_MANAGES = 0;  // the caller stops, finishes and starts the field
constexpr std::uint32_t LOAD_STOP_ONLY = 1;       // the loader stops the field first
constexpr std::uint32_t LOAD_FINISH = 2;          // ... and finishes the definition afterwards
constexpr std::uint32_t LOAD_START = 3;           // ... and starts the field afterwards

// Reads directory + "/" + fileName. Each size bounds its text (buffer size
// including the NUL).
[[nodiscard]] HResult loadDefinitionFile(IField* field, const char* fieldName, std::uint32_t fieldNameSize,
                                         const char* rootName, std::uint32_t rootNameSize, const char* directory,
                                         std::uint32_t directorySize, const char* fileName,
                                         std::uint32_t fileNameSize, std::uint32_t mode);

// The same from text in memory; the text ends at textSize or its first NUL.
[[nodiscard]] HResult loadDefinitionText(IField* field, const char* fieldName, std::uint32_t fieldNameSize,
                                         const char* rootName, std::uint32_t rootNameSize, const char* text,
                                         std::uint32_t textSize, std::uint32_t mode);

}  // namespace MMS
