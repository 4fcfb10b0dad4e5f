#include "app/attach_controllers.h"

#include "browser/favorites.h"
#include "browser/file_commands.h"
#include "browser/menu_commands.h"
#include "browser/preview_pictures.h"
#include "browser/rom_list_interaction.h"
#include "browser/status_refresh.h"
#include "interface/interface_layout.h"
#include "sessions/emulator_sessions.h"
#include "sessions/launch_sequence.h"
#include "tools/dynamic_patch_tools.h"
#include "tools/properties_commands.h"
#include "tools/rom_list_generator.h"
#include "tools/rom_tools.h"
#include "tools/split_join_tools.h"
#include "widgets/menu_bitmaps.h"

namespace quillon::app {

ProgramControllers attachControllers(window::Launch& launch)
{
    widgets::setMainWindow(&launch);
    ProgramControllers controllers;
    controllers.sessions = new sessions::EmulatorSessions(launch);
    browser::attachStatusRefresh(launch, *controllers.sessions);
    new browser::FileCommands(launch);
    new browser::RomListInteraction(launch);
    // Favorites fill their menu during start-up.
    new browser::Favorites(launch);
    new browser::PreviewPictures(launch);
    browser::MenuCommands::of(launch);
    tools::RomTools::of(launch);
    tools::DynamicPatchTools::of(launch);
    tools::SplitJoinTools::of(launch);
    tools::RomListGenerator::of(launch);
    tools::PropertiesCommands::of(launch);
    // After the list interaction, so Enter and double click launch too.
    controllers.launches = sessions::attachLaunch(launch, *controllers.sessions);
    // Last: layout editing binds the panes' and the list's edit hooks and finds their controls.
    interface::InterfaceLayout::of(launch);
    return controllers;
}

} // namespace quillon::app
