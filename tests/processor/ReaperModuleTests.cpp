// The built VST3 module, driven the way REAPER drives it: the factory makes the component and
// the edit controller, both are initialised with REAPER's host context and connected, and JUCE's
// VST3 wrapper hands the context to the processor, whose bridge finds REAPER's interface and
// looks up its functions. When everything is released, every reference is given back.

#include "FakeReaperHost.h"

#include <gtest/gtest.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>
#pragma GCC diagnostic pop

#include <dlfcn.h>

#include <cstring>
#include <string>
#include <vector>

using pk::test::FakeReaper;
using pk::test::FakeReaperContext;
using pk::test::FakeReaperRecord;

namespace
{
/** Asks an object for an interface by its id; null when it has none. */
template <typename Interface>
Interface* ask (Steinberg::FUnknown* object, const Steinberg::TUID id)
{
    void* answer = nullptr;
    if (object == nullptr || object->queryInterface (id, &answer) != Steinberg::kResultOk)
        return nullptr;
    return static_cast<Interface*> (answer);
}

/** The module, opened and entered for the test's lifetime. */
struct LoadedModule
{
    LoadedModule()
    {
        handle = dlopen (PLONKWERK_VST3_BINARY, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            return;
        auto* entry = reinterpret_cast<bool (*) (void*)> (dlsym (handle, "ModuleEntry"));
        auto* getFactory = reinterpret_cast<Steinberg::IPluginFactory* (*) ()> (dlsym (handle, "GetPluginFactory"));
        entered = entry != nullptr && entry (handle);
        if (entered && getFactory != nullptr)
            factory = getFactory();
    }
    ~LoadedModule()
    {
        if (factory != nullptr)
            factory->release();
        if (entered)
            if (auto* exit = reinterpret_cast<bool (*)()> (dlsym (handle, "ModuleExit")))
                exit();
        if (handle != nullptr)
            dlclose (handle);
    }

    /** The class id of the factory's class in this category. */
    bool findClass (const char* category, Steinberg::TUID cid) const
    {
        for (Steinberg::int32 i = 0; i < factory->countClasses(); ++i)
        {
            Steinberg::PClassInfo info;
            if (factory->getClassInfo (i, &info) == Steinberg::kResultOk && std::strcmp (info.category, category) == 0)
            {
                std::memcpy (cid, info.cid, sizeof (Steinberg::TUID));
                return true;
            }
        }
        return false;
    }

    void* handle = nullptr;
    bool entered = false;
    Steinberg::IPluginFactory* factory = nullptr;
};
} // namespace

TEST (ReaperModule, TheWrapperHandsReapersContextToTheBridge)
{
    FakeReaperRecord record;
    record.channelNames = { { 0, "Mic L" } };
    FakeReaper reaper (record);
    FakeReaperContext context (reaper);
    {
        LoadedModule module;
        ASSERT_NE (module.factory, nullptr) << dlerror();

        Steinberg::TUID componentId {}, controllerId {};
        ASSERT_TRUE (module.findClass ("Audio Module Class", componentId));
        ASSERT_TRUE (module.findClass ("Component Controller Class", controllerId));

        void* rawComponent = nullptr;
        void* rawController = nullptr;
        ASSERT_EQ (module.factory->createInstance (componentId, Steinberg::Vst::IComponent_iid, &rawComponent), Steinberg::kResultOk);
        ASSERT_EQ (module.factory->createInstance (controllerId, Steinberg::Vst::IEditController_iid, &rawController),
                   Steinberg::kResultOk);
        auto* component = static_cast<Steinberg::Vst::IComponent*> (rawComponent);
        auto* controller = static_cast<Steinberg::Vst::IEditController*> (rawController);

        EXPECT_EQ (component->initialize (&context), Steinberg::kResultOk);
        EXPECT_EQ (controller->initialize (&context), Steinberg::kResultOk);

        auto* componentPoint = ask<Steinberg::Vst::IConnectionPoint> (component, Steinberg::Vst::IConnectionPoint_iid);
        auto* controllerPoint = ask<Steinberg::Vst::IConnectionPoint> (controller, Steinberg::Vst::IConnectionPoint_iid);
        ASSERT_NE (componentPoint, nullptr);
        ASSERT_NE (controllerPoint, nullptr);
        controllerPoint->connect (componentPoint);

        // The bridge inside the module found REAPER's interface and asked for its five functions.
        const std::vector<std::string> expected { "EnumProjects", "GetMediaTrackInfo_Value", "GetInputChannelName",
                                                  "ValidatePtr2", "GetAudioDeviceInfo" };
        EXPECT_EQ (context.apiNamesAsked, expected);
        EXPECT_GT (context.references, 1);

        controllerPoint->disconnect (componentPoint);
        controller->terminate();
        component->terminate();
        controllerPoint->release();
        componentPoint->release();
        controller->release();
        component->release();
    }
    // The wrapper's references and the bridge's one are all given back.
    EXPECT_EQ (context.references, 1);
    EXPECT_EQ (context.addRefs, context.releases);
}
