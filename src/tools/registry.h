#pragma once

#include "tools/typename.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <memory>
#include <stdexcept>
#include <typeindex>

// The process-wide home of the controllers. Registering a (type, tag) that is already taken keeps the
// first instance and hands it back, so panels that build their own controller all share one.
class Registry {
public:
    template <typename T> static T* put(const QString& tag, std::unique_ptr<T> instance)
    {
        auto& slot = entries()[Key { std::type_index(typeid(T)), tag }];
        if (!slot) {
            slot.reset(instance.release());
        }
        return static_cast<T*>(slot.get());
    }

    template <typename T, typename... Args> static T* put(const QString& tag, Args&&... args)
    {
        if (T* existing = tryFind<T>(tag)) {
            return existing;
        }
        return put<T>(tag, std::make_unique<T>(std::forward<Args>(args)...));
    }

    // Throws when nothing was registered under (T, tag).
    template <typename T> static T* find(const QString& tag)
    {
        if (T* found = tryFind<T>(tag)) {
            return found;
        }
        throw std::out_of_range(
            "no " + readableTypeName(typeid(T)) + " registered under tag \"" + tag.toStdString() + "\"");
    }

    template <typename T> static T* tryFind(const QString& tag)
    {
        auto it = entries().constFind(Key { std::type_index(typeid(T)), tag });
        return it == entries().constEnd() ? nullptr : static_cast<T*>(it->get());
    }

    template <typename T> static void remove(const QString& tag)
    {
        entries().remove(Key { std::type_index(typeid(T)), tag });
    }

    // Tests start from an empty registry.
    static void clear() { entries().clear(); }

private:
    struct Key {
        std::type_index type;
        QString tag;
        bool operator==(const Key& other) const { return type == other.type && tag == other.tag; }
    };
    friend size_t qHash(const Key& key, size_t seed)
    {
        return qHashMulti(seed, key.type.hash_code(), key.tag);
    }

    using Entries = QHash<Key, std::shared_ptr<QObject>>;
    static Entries& entries();
};
