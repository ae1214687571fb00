// PvObject: the parameter object of a game-server message (a JSON object, members in insertion order).
//
// A PvObject is a handle: copies share the same node, and a PvObject or PvArray put into another one
// is shared too, so later changes show in the enclosing text.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <boost/json/value.hpp>

namespace ludo::net {

class PvArray;
class PvNode;

class PvObject {
public:
    /// An empty object, written as {}.
    PvObject();
    /// Parses `message`; text that is not a JSON object gives an empty object and one log line.
    explicit PvObject(std::string_view message);

    /// Parses `message`; no value when it is not valid JSON or not an object (no log line).
    static std::optional<PvObject> tryParse(std::string_view message, std::string* error = nullptr);
    /// Wraps a JSON object value (copied); numbers that are not finite become null (one log line).
    static PvObject fromJson(boost::json::object value);

    void PutInt(std::string_view key, std::int32_t value);
    /// A value that is not finite (infinity, NaN) is put as null, after one log line.
    void PutDouble(std::string_view key, double value);
    void PutUtfString(std::string_view key, std::string_view value);
    /// Puts the other object's node itself: later changes to `value` show here.
    void PutPvObject(std::string_view key, const PvObject& value);
    /// Puts the array's node itself: later changes to `value` show here.
    void PutPvArray(std::string_view key, const PvArray& value);

    /// The member as a 32-bit integer (numbers, integer texts and booleans); 0 when missing or not one.
    std::int32_t GetInt(std::string_view key) const;
    /// The member as a real number; 0 when missing or not a number.
    double GetDouble(std::string_view key) const;
    /// A string member's text, other members as compact JSON; the empty text when missing or null.
    std::string GetUtfString(std::string_view key) const;
    /// A copy of an array member; an empty array when missing or not an array.
    PvArray GetPvArray(std::string_view key) const;
    /// A nested object member (shared when it was put as one); an empty object when missing.
    PvObject GetPvObject(std::string_view key) const;
    bool ContainsKey(std::string_view key) const;

    /// A plain JSON copy of the object, nested shares resolved.
    boost::json::value toJson() const;
    /// Compact JSON text, no white space between tokens.
    std::string ToString() const;

private:
    friend class PvArray;
    explicit PvObject(std::shared_ptr<PvNode> node);
    const boost::json::value* member(std::string_view key) const;

    std::shared_ptr<PvNode> node_;
};

} // namespace ludo::net
