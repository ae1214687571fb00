// PvArray: a JSON array of game-server parameters. A handle like PvObject: copies share the node.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <boost/json/value.hpp>

namespace ludo::net {

class PvObject;
class PvNode;

class PvArray {
public:
    /// An empty array, written as [].
    PvArray();
    /// Parses `message`; text that is not a JSON array gives an empty array and one log line.
    explicit PvArray(std::string_view message);

    static std::optional<PvArray> tryParse(std::string_view message, std::string* error = nullptr);

    /// Appends the object's node itself: later changes to `value` show here.
    void PutPvObject(const PvObject& value);

    std::size_t size() const;
    /// Element `i` as an object (shared when it was put as one); an empty object when out of range or
    /// not an object.
    PvObject GetPvObject(std::size_t i) const;

    boost::json::value toJson() const;
    std::string ToString() const;

private:
    friend class PvObject;
    explicit PvArray(std::shared_ptr<PvNode> node);

    std::shared_ptr<PvNode> node_;
};

} // namespace ludo::net
