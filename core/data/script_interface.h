// A script function held by native code, and the seam through which core code
// reaches the script host that lives in a higher library.
#pragma once

#include <memory>
#include <string>

class zR_Data;
class zR_DataArray;
class zR_DataScriptFunction;

// Implemented by the script host's registry references (zR_LuaScript). Shared
// through std::shared_ptr by every zR_DataScriptFunction that holds it; the
// reference is released when the last holder goes.
class zR_ScriptInterface {
public:
    // The text the script was compiled from; empty for a wrapped reference.
    virtual std::string GetSource() const = 0;
    // True when the object names nothing.
    virtual bool IsEmpty() const = 0;
    virtual ~zR_ScriptInterface();

    // What core code needs of the script host. The host installs itself for
    // its lifetime with SetHost and removes itself (SetHost(nullptr)) before
    // its state closes. Without a host, compiling gives nothing and calls fail.
    class Host {
    public:
        virtual ~Host();
        // Compiles a snippet; null or an empty script when the text is empty
        // or does not compile (nothing is logged then).
        virtual std::shared_ptr<zR_ScriptInterface> CompileScript(const std::string& sSource) = 0;
        // Calls the function in protected mode with the elements of the array
        // as arguments (none for null); false when it is empty or the call failed.
        virtual bool CallScript(const zR_DataScriptFunction& function, const zR_DataArray* pArgs) = 0;
        // True when both name the same value in the script state (raw equality).
        virtual bool IsSameScript(const zR_ScriptInterface& first, const zR_ScriptInterface& second) = 0;
        // Stores a value as the global of that name in the script state.
        virtual void SetGlobal(const std::string& sName, const zR_Data& value) = 0;
    };

    // Answers the host it replaces.
    static Host* SetHost(Host* pHost);
    // Null while no host is installed.
    static Host* GetHost();
};
