// Named message identifiers and the process-wide registry that finds them by name.
#pragma once

#include <string>
#include <string_view>

// Ids are compared by identity: two ids with the same name are different messages.
// Every id registers itself under its name while it lives.
class zR_MessageId {
public:
    explicit zR_MessageId(std::string sName);
    virtual ~zR_MessageId();
    zR_MessageId(const zR_MessageId&) = delete;
    zR_MessageId& operator=(const zR_MessageId&) = delete;

    const std::string& GetName() const { return m_sName; }
    bool HasName() const { return !m_sName.empty(); }

    bool operator==(const zR_MessageId& other) const { return this == &other; }
    bool operator!=(const zR_MessageId& other) const { return this != &other; }

private:
    std::string m_sName;
};

// The registry never owns an id. A second id with a registered name takes over
// the entry; unregistering erases the entry under the id's name whichever id it
// holds by then.
void RegisterMessageId(const zR_MessageId* pId);
void UnregisterMessageId(const zR_MessageId* pId);

// The id registered under the name, or null.
const zR_MessageId* FindMessageId(std::string_view sName);

// Sets the script global named like the id to the id's name, so scripts can
// write Command_Level_Pause where a message name is expected. Nothing happens
// while no script host exists.
void ExportMessageIdToScript(const zR_MessageId& id);

// Exports every registered id, in name order.
void ExportMessageIdsToScript();
