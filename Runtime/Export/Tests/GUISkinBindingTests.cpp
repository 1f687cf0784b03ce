// The built-in skin as the tooling writes it: a script object of the engine
// assembly's skin class in the built-in resource file, loaded on first use
// with every built-in control's style and the images it draws with.
#include <gtest/gtest.h>
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Export/Tests/BindingTestSupport.h"
#include "Runtime/File/File.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Mono/NativeClassWrappers.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Misc/MiscCore/BuiltinResourceManager.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/Tests/Persistent/Support/PersistentTestSupport.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Tools/DataFolderWriter/BuiltinResourcesFile.h"

namespace
{
// The object model is the runtime's own here, so the folder is made by hand.
class BuiltinSkin : public testing::Test
{
protected:
    // Gives each test an empty temporary folder and sends requests for the built-in resources to a
    // file in it. The file itself is written later by the test, so only its parent folder must
    // exist here.
    void SetUp() override
    {
        m_Folder = GetUniqueTempPath("/tmp/tovix-skin-test-");
        ASSERT_TRUE(CreateDirectory(m_Folder));
        // An existing persistent manager is borrowed; the flag tells TearDown whether it may
        // destroy it.
        if (GetPersistentManagerPtr() == nullptr)
        {
            InitPathNamePersistentManager();
            m_MadeManager = true;
        }
        m_File = AppendPathName(m_Folder, kBuiltinResourcesFileInContents);
        ASSERT_TRUE(CreateDirectory(DeleteLastPathNameComponent(m_File)));
        // Loads ask for the library name, and the remap leads them to this test's file instead of
        // an installed one.
        GetPersistentManager().SetPathRemap("library/tovix default resources", m_File);
    }
    // Works from the top down: first the loaded resources, then their manager, then the file's
    // stream, and the folder last, once nothing should be reading from it.
    void TearDown() override
    {
        GetBuiltinResourceManager().DestroyAllResources();
        CleanupBuiltinResourceManager();
        // Not the test helper that also clears the context: the script
        // manager in it outlives the test.
        if (m_MadeManager)
        {
            UnloadFileObjects();
            CleanupPersistentManager();
        }
        else
            GetPersistentManager().UnloadStream(m_File);
        // Comes after both branches above, since each of them lets go of the file in its own way.
        DeleteFilesAndDirsRecursive(m_Folder);
    }
    std::string m_Folder, m_File;
    bool m_MadeManager = false;
};
} // namespace

TEST_F(BuiltinSkin, LoadsFromTheBuiltinFileWithTheStylesOfEveryControl)
{
    // Written while the engine assembly is loaded, as the tooling writes it.
    ASSERT_TRUE(WriteBuiltinResourcesFile(m_File));
    // Sets up the shared resource table after the file is written; the skin itself is loaded by
    // the first GetBuiltinSkin call.
    GetBuiltinResourceManager().InitializeAllResources();

    // Starts after the writing, so the count at the end covers only the loading and the script
    // calls.
    LogCollector log;
    Object* skin = GetBuiltinSkin(0);
    ASSERT_NE(nullptr, skin);
    // Persistent means that the object came from the file and was not made in memory as a
    // fallback.
    EXPECT_TRUE(skin->IsPersistent());
    EXPECT_NE(nullptr, skin->GetCachedScriptingObject()) << "its managed object answers GUI.skin";
    EXPECT_EQ(skin, GetBuiltinSkin(0)) << "loaded once";
    EXPECT_EQ(skin, GetDefaultSkin(3));
    // Index 1 has no skin here and answers null, while GetDefaultSkin(3) above still gives the one
    // skin.
    EXPECT_EQ(nullptr, GetBuiltinSkin(1));

    // name|border|padding|alignment|word wrap|fixed height|normal|hover|active|on-normal backgrounds
    const std::string expected =
        "box|6,6,6,6|4,4,4,4|1|False|0|GameSkin/box.png|-|-|-\n"
        "label|0,0,0,0|0,0,3,3|0|True|0|-|-|-|-\n"
        "textfield|3,3,3,3|3,3,3,3|0|False|0|GameSkin/textfield.png|GameSkin/textfield hover.png|-|GameSkin/textfield on.png\n"
        "textarea|3,3,3,3|3,3,3,3|0|True|0|GameSkin/textfield.png|GameSkin/textfield hover.png|-|GameSkin/textfield on.png\n"
        "button|6,6,6,4|6,6,3,3|4|False|0|GameSkin/button.png|GameSkin/button hover.png|GameSkin/button active.png|"
        "GameSkin/button on.png\n"
        "toggle|14,0,14,0|15,0,3,0|0|False|0|GameSkin/toggle.png|GameSkin/toggle hover.png|GameSkin/toggle active.png|"
        "GameSkin/toggle on.png\n"
        "window|8,8,18,8|8,8,18,8|1|False|0|GameSkin/window.png|-|-|GameSkin/window on.png\n"
        "horizontalslider|3,3,0,0|-1,-1,0,0|0|False|12|GameSkin/horizontalslider.png|-|-|-\n"
        "horizontalsliderthumb|4,4,0,0|7,7,0,0|0|False|12|GameSkin/slider thumb.png|GameSkin/slidert humb hover.png|"
        "GameSkin/slider thumb active.png|-\n"
        "verticalslider|0,0,3,3|0,0,-1,-1|0|False|0|GameSkin/verticalslider.png|-|-|-\n"
        "verticalsliderthumb|0,0,4,4|0,0,7,7|0|False|0|GameSkin/slider thumb.png|GameSkin/slidert humb hover.png|"
        "GameSkin/slider thumb active.png|-\n"
        "horizontalscrollbar|9,9,0,0|0,0,0,0|0|False|15|GameSkin/horizontal scrollbar.png|-|-|-\n"
        "horizontalscrollbarthumb|6,6,6,6|6,6,0,0|0|False|13|GameSkin/horizontal scrollbar thumb.png|-|-|-\n"
        "horizontalscrollbarleftbutton|0,0,0,0|0,0,0,0|0|False|0|-|-|-|-\n"
        "horizontalscrollbarrightbutton|0,0,0,0|0,0,0,0|0|False|0|-|-|-|-\n"
        "verticalscrollbar|0,0,9,9|0,0,1,1|0|False|0|GameSkin/vertical scrollbar.png|-|-|-\n"
        "verticalscrollbarthumb|6,6,6,6|0,0,6,6|0|False|0|GameSkin/vertical scrollbar thumb.png|-|-|-\n"
        "verticalscrollbarupbutton|0,0,0,0|0,0,0,0|0|False|0|-|-|-|-\n"
        "verticalscrollbardownbutton|0,0,0,0|0,0,0,0|0|False|0|-|-|-|-\n"
        "scrollview|0,0,0,0|0,0,0,0|0|False|0|-|-|-|-\n";
    // The whole text is compared, so the order of the styles counts as well as their values. In
    // the horizontalscrollbar row, for instance, 15 is the fixed height, one image is the normal
    // background, and the three dashes say that hover, active and on-normal have none.
    EXPECT_EQ(expected, CallProbeText("SkinStyles", {}));
    // Default font, no custom styles, the settings' defaults, and the script view of the defaults.
    EXPECT_EQ("True|0|True|True|True|True|True|True", CallProbeText("SkinSettingsAndDefaults", {}));
    EXPECT_EQ("True|True", CallProbeText("SkinAssignment", {}));
    // An image that could not be loaded would be logged, so an empty log backs up the names
    // checked above.
    EXPECT_EQ(0, log.Count()) << log.Text();
}

// A script type answers only for a resource of that type or a derived one.
TEST_F(BuiltinSkin, ScriptsGetTheSkinOnlyAsASkinOrABaseAndAnEmptyNameRaises)
{
    ASSERT_TRUE(WriteBuiltinResourcesFile(m_File));
    GetBuiltinResourceManager().InitializeAllResources();
    LogCollector log;
    // The first two answers are for the skin's own type and a base, the third for a type it is
    // not, and the last is the exception for an empty name.
    EXPECT_EQ("True|True|False|System.ArgumentException: Invalid path", CallProbeText("BuiltinSkinByType", {}));
    // Asking with the wrong type is a quiet no, not an error in the log.
    EXPECT_EQ(0, log.Count()) << log.Text();
}

TEST_F(BuiltinSkin, AScriptWindowWithoutAStyleTakesTheSkinsWindowStyleAndTheSkin)
{
    ASSERT_TRUE(WriteBuiltinResourcesFile(m_File));
    GetBuiltinResourceManager().InitializeAllResources();
    // Loaded here so the window's skin can be compared with it below.
    Object* skin = GetBuiltinSkin(0);
    ASSERT_NE(nullptr, skin);

    // This fixture makes no GUI state, so the test makes one if needed and removes only its own.
    const bool madeState = GetGUIStatePtr() == nullptr;
    if (madeState)
        InitGUIState();
    GUIState& state = GetGUIState();
    InputEvent layout;
    layout.type = InputEvent::kLayout;
    // The same order as in any OnGUI pass: the event first, then the clip state, then the script's
    // state, closed in reverse below.
    state.SetEvent(layout);
    state.m_GUIClipState.BeginOnGUI(*state.m_CurrentEvent);
    ObjectGUIState script;
    state.BeginOnGUI(script);
    int id = 9;
    CallProbeText("ShowWindow", {&id});
    state.EndOnGUI();
    state.m_GUIClipState.EndOnGUI(*state.m_CurrentEvent);

    // The list is made only when a window is shown, so a null list is turned into a null window
    // and fails the assertion instead of crashing.
    IMGUI::GUIWindow* window = state.m_Windows != nullptr ? state.m_Windows->GetWindow(id) : nullptr;
    ASSERT_NE(nullptr, window);
    // The window holds its skin and style through garbage collector handles, so the handle is
    // resolved before the objects are compared.
    EXPECT_EQ(skin->GetCachedScriptingObject(), scripting_gchandle_get_target(ScriptingGCHandle(window->m_Skin)));
    const GUIStyle* style = NativeRecordOf<GUIStyle>(scripting_gchandle_get_target(ScriptingGCHandle(window->m_Style)));
    ASSERT_NE(nullptr, style);
    EXPECT_EQ("window", style->m_Name);
    // Done before the state is cleaned up, and the pointer is nulled for a state that stays in use
    // after this test.
    delete state.m_Windows; // releases the windows' handles
    state.m_Windows = nullptr;
    if (madeState)
        CleanupGUIState();
}

TEST_F(BuiltinSkin, AFileWithoutTheSkinAnswersNoSkin)
{
    // A table without the skin's row, as a file written before skins were.
    std::vector<BuiltinResourceManager::Resource> rows;
    // A separate table supplies the rows, so the shared manager is not touched while the shortened
    // list is built.
    BuiltinResourceManager table;
    table.InitializeAllResources();
    for (const BuiltinResourceManager::Resource& row : table.GetResources())
        if (std::string(row.name) != "GameSkin/GameSkin.guiskin")
            rows.push_back(row);
    ASSERT_TRUE(WriteBuiltinResourcesFile(m_File, rows));
    // The shared manager still lists the skin although the file lacks it, so the lookup gets as
    // far as the file, fails there and logs the message checked below.
    GetBuiltinResourceManager().InitializeAllResources();
    LogCollector log;
    EXPECT_EQ(nullptr, GetBuiltinSkin(0));
    // Scripts get a plain answer for the missing skin and no exception.
    EXPECT_EQ("<no skin>", CallProbeText("SkinStyles", {}));
    EXPECT_NE(std::string::npos, log.Text().find("The resource GameSkin/GameSkin.guiskin could not be loaded from the resource file!"))
        << log.Text();
}
