#pragma once

#include <QHashFunctions>
#include <QUrl>
#include <QUuid>

// A file a screen wants a preview of. The screens make a new one, with a
// fresh id, for every request; two records are equal only when both the id
// and the URL are.
struct File {
    QUuid id;
    QUrl url;

    bool operator==(const File&) const = default;
};

inline size_t qHash(const File& file, size_t seed = 0)
{
    return qHashMulti(seed, file.id, file.url);
}
