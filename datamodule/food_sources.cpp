/*
 * Maps a Source by its first three letters, ignoring case, to the current release, so "usda 20"
 * yields UsdaSource.
 */
#include "datamodule/food_sources.h"

namespace pelmo {

QString foodRelease(const QString& source) {
    const QString code = source.left(3).toLower();
    if (code == QLatin1String("usd")) return QString::fromLatin1(UsdaSource);
    if (code == QLatin1String("cnf")) return QString::fromLatin1(CnfSource);
    if (code == QLatin1String("cus")) return QString::fromLatin1(CustomSource);
    return {};
}

} // namespace pelmo
