#pragma once

#include <QString>

// Writes a copy of the OpenType/TrueType font `in` to `out` whose naming table
// gives the family `family` and the style `subfamily`; the outlines and every
// other table are kept. Used to provide the console font families from the
// system's M+ fonts. False with a reason in `error` on a failure.
bool renameFont(const QString& in, const QString& out, const QString& family, const QString& subfamily,
                QString* error);
