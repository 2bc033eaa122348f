/*
 * Finds one of the platform's own window classes by name in a list built once, at the first
 * lookup.
 */
#include "platform/ui/builtin.h"

#include "platform/ui/desktop_state.h"

namespace plat::ui::detail {

std::shared_ptr<const ClassRec> FindBuiltinClass(std::string_view name) {
  // Not deleted, so lookups still work while other static objects are destroyed.
  static const auto* classes = [] {
    std::vector<WindowClass> list;
    AddControlClasses(list);
    AddDialogClasses(list);
    AddMenuClasses(list);
    AddFormClasses(list);
    AddHintClasses(list);
    auto* out = new std::vector<std::shared_ptr<const ClassRec>>;
    for (const auto& c : list) out->push_back(std::make_shared<const ClassRec>(ClassRec{sys::ThisModule(), c}));
    return out;
  }();
  for (const auto& c : *classes)
    if (c->cls.name == name) return c;
  return nullptr;
}

}  // namespace plat::ui::detail
