#pragma once

#include <juce_events/juce_events.h>

#include <memory>

namespace juce
{
// A parameterless request travelling on the command bus; nothing but its identifier.
class KvCommand
{
public:
    explicit KvCommand (const Identifier& commandId)
        : id (commandId)
    {
    }
    virtual ~KvCommand() = default;

    const Identifier id;
};

class CommandListener
{
public:
    virtual ~CommandListener() = default;

    // True when the listener consumed the command; the bus keeps ownership either way.
    virtual bool commandListenerCallback (KvCommand* command) = 0;
};

// Carries commands from whoever raises them to whoever carries them out, without either knowing
// the other. Commands are queued and delivered one per turn of the message loop, oldest first, to
// the listeners from the most recently registered on; one that nobody consumes goes to
// commandFallback. Message thread only.
class CommandManager
{
public:
    CommandManager();
    virtual ~CommandManager();

    CommandManager (const CommandManager&) = delete;
    CommandManager& operator= (const CommandManager&) = delete;

    void addCommandListener (CommandListener* listener);
    void removeCommandListener (CommandListener* listener);

    // Takes the command and returns at once; it is delivered on a later turn.
    void sendCommand (std::unique_ptr<KvCommand> command);

    // Receives every command that no listener consumed; the base drops it.
    virtual void commandFallback (std::unique_ptr<KvCommand> command);

    int getNumQueuedCommands() const noexcept { return commandQueue.size(); }

private:
    class CommandAsyncCallback : public AsyncUpdater
    {
    public:
        explicit CommandAsyncCallback (CommandManager& ownerToUse)
            : owner (ownerToUse)
        {
        }
        ~CommandAsyncCallback() override;
        void handleAsyncUpdate() override;

    private:
        CommandManager& owner;
    };

    void deliverOldest();

    CommandAsyncCallback asyncCallback { *this };
    Array<CommandListener*> commandListeners;
    OwnedArray<KvCommand> commandQueue;
};
} // namespace juce

// The command identifiers of the product, compared by identity.
namespace Ids::kvTarnel
{
extern const juce::Identifier copy;
extern const juce::Identifier paste;
extern const juce::Identifier undo;
extern const juce::Identifier redo;
extern const juce::Identifier resetPreset;
extern const juce::Identifier showDeviceSelector;
extern const juce::Identifier revertHardwareSettings;
} // namespace Ids::kvTarnel
