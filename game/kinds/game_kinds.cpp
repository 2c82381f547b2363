/*
 * Ties the names of the game's object kinds to the makers that create them. A single table feeds
 * both the registration with the object factory and the list of names, so the two cannot drift
 * apart. A new kind needs its include and one row.
 */
#include "game/kinds/game_kinds.h"

#include <utility>

#include "game/kinds/bake_container.h"
#include "game/kinds/particle_system_gm.h"
#include "game/kinds/particle_system_pm.h"
#include "game/kinds/puzzle.h"
#include "game/kinds/scroll_container.h"
#include "game/kinds/sprite_gm.h"
#include "game/kinds/text_adapt.h"
#include "game/kinds/text_edit.h"
#include "game/kinds/transparent_object.h"
#include "game/kinds/zoom_view.h"
#include "scene/objects/object_factory.h"

namespace {

const std::vector<std::pair<std::string, zR_ObjectMaker>>& KindTable()
{
    // Built on the first call and kept until the program ends, so references to it stay valid.
    static const std::vector<std::pair<std::string, zR_ObjectMaker>> s_vKinds = {
        {"partsys_pm", MakerOf<zA_ParticleSystemPm>()},
        {"partsys_gm", MakerOf<zA_ParticleSystemGm>()},
        {"zoomview", MakerOf<zA_ZoomView>()},
        {"textedit", MakerOf<zA_TextEdit>()},
        {"textadapt", MakerOf<zA_TextAdapt>()},
        {"transparentobject", MakerOf<zA_TransparentObject>()},
        {"scrollcontainer", MakerOf<zA_ScrollContainer>()},
        {"spr_gm", MakerOf<zA_SpriteGm>()},
        {"bakecontainer", MakerOf<zA_BakeContainer>()},
        {"puzzle", MakerOf<zA_Puzzle>()},
    };
    return s_vKinds;
}

} // namespace

const std::vector<std::string>& GetGameObjectKinds()
{
    // Copied from the table once, in the table's order; later calls return the same vector.
    static const std::vector<std::string> s_vNames = [] {
        std::vector<std::string> vNames;
        for (const auto& kind : KindTable())
            vNames.push_back(kind.first);
        return vNames;
    }();
    return s_vNames;
}

void RegisterGameObjectKinds()
{
    for (const auto& kind : KindTable())
        RegisterObjectType(kind.first, kind.second);
}
