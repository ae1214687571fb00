// WidgetInspector: what the automation driver reports about objects, as JSON.
//
// describe(): name, active, activeInHierarchy, position (world x, y), scale (local x, y), and for
// each kind of widget on the object what it holds: "text" (an InputField's own text, else a Text's),
// "sprite" (an Image's sprite name or null), "color" (r, g, b, a in 0..255 of the Image, else the
// Text), "fill", "interactable", "isOn", and for drop-downs, scroll views and scrollbars their
// values. Keys of widgets the object lacks are left out.
// tree(): name, active and children, recursively.
#pragma once

#include <boost/json.hpp>

namespace ludo::engine {

class GameObject;

class WidgetInspector {
public:
    static boost::json::object describe(const GameObject& o);
    static boost::json::object tree(const GameObject& o);
    /// tree() of every root, in draw order (active scene, then the kept objects).
    static boost::json::array roots();
};

} // namespace ludo::engine
