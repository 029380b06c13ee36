/*
 * Tidies storage paths and cuts extensions by working on the text alone, without asking the file
 * system.
 */
#include "Service/StoragePathNames.h"

namespace ZORVAN {

std::string normalizeStoragePath(const std::string& path)
{
    std::string out;
    if (!path.empty() && path[0] == '/') {
        out = "/";
    }
    bool first = true;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) {
            end = path.size();
        }
        // "/a/./b//" becomes "/a/b": the empty and "." parts add neither text nor separator.
        if (end > start && !(end - start == 1 && path[start] == '.')) {
            if (!first) {
                out += '/';
            }
            out.append(path, start, end - start);
            first = false;
        }
        start = end + 1;
    }
    return out;
}

std::string stripStorageExtension(const std::string& name)
{
    // "a.tar.gz" gives "a.tar" and ".cfg" gives an empty text.
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

}  // namespace ZORVAN
