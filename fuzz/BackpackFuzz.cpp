// The backpack's part of the save game: the input is the saved text. The
// reader must end on every input (a cut save never gives its "X"), leave
// the backpack as it was when it fails, keep its item count equal to the
// entries it holds and its free space within the capacity, and a form it
// read whole must be written back as a form that reads back to the same
// text.
#include <cstdint>
#include <sstream>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "game/ui/QVBackpack.h"

namespace {

std::string Written(const QVBackpack& pack)
{
    std::ostringstream out;
    pack.SerializeTo(out);
    return out.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::istringstream in(text);
    QVBackpack pack;
    pack.AddItem("lamp", 3);
    const std::string before = Written(pack);
    const bool complete = pack.SerializeFrom(in);
    if (!complete && Written(pack) != before) fuzz::Broken("a form that did not read changed the backpack");
    if (pack.GetCapacity() != QVBackpack::Capacity || pack.GetFreeSpace() < 0 ||
        pack.GetFreeSpace() > pack.GetCapacity())
        fuzz::Broken("free space outside the capacity");
    const char* names[QVBackpack::MenuItems + 1] = {};
    const std::int32_t listed = pack.GetNames(names, QVBackpack::MenuItems + 1);
    if (pack.GetItemCount() < QVBackpack::MenuItems + 1 && listed != pack.GetItemCount())
        fuzz::Broken("the item count differs from the entries");
    if (complete && static_cast<std::size_t>(pack.GetItemCount()) > text.size())
        fuzz::Broken("more entries than characters");
    delete[] pack.BuildInventoryMenu();
    delete[] pack.GetItemNameForOption('a');
    if (!complete) return 0;

    const std::string first = Written(pack);
    std::istringstream again(first);
    QVBackpack back;
    if (back.SerializeFrom(again) && Written(back) != first) fuzz::Broken("a written backpack reads back otherwise");
    if (pack.GetItemCount() > 0 && !pack.RemoveItem(pack.GetNewestName())) fuzz::Broken("the newest item stays");
    return 0;
}
