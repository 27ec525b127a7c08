// Message maps and command routing. A class with handlers keeps one table of (message or command
// id, handler); tables chain to the base class's table. Commands travel along a route of
// targets (view, document, child frame, main frame, application); the first target with a
// handler takes the command. A command that no target on the route handles is disabled.
#pragma once

#include <initializer_list>
#include <vector>

#include "platform/Messages.h"
#include "platform/Types.h"

class CmdTarget;

// The state a command's update handler sets for the menu items and buttons of that command.
class CmdUI {
public:
    explicit CmdUI(UINT id) : id_(id) {}
    UINT Id() const { return id_; }
    void Enable(bool on = true)
    {
        enabled_ = on;
        enableSet_ = true;
    }
    void SetCheck(int check)
    {
        check_ = check;
        checkSet_ = true;
    }
    void SetRadio(bool on)
    {
        radio_ = true;
        SetCheck(on ? 1 : 0);
    }
    bool Enabled() const { return enabled_; }
    bool EnableSet() const { return enableSet_; }
    int Check() const { return check_; }
    bool CheckSet() const { return checkSet_; }
    bool Radio() const { return radio_; }

private:
    UINT id_;
    bool enabled_ = false;
    bool enableSet_ = false;
    int check_ = 0;
    bool checkSet_ = false;
    bool radio_ = false;
};

// One class's table, type-erased so that routing can walk tables of any class.
class MessageTable {
public:
    explicit MessageTable(const MessageTable* base) : base_(base) {}
    virtual ~MessageTable() = default;
    const MessageTable* Base() const { return base_; }
    // A window message: true (and *result) when a handler ran.
    virtual bool DispatchMessage(CmdTarget* self, UINT message, WPARAM w, LPARAM l, LRESULT* result) const = 0;
    // A command (ui null: run it) or its update query (ui set: fill it). True when this table has
    // a handler for the id (a command handler alone enables the command).
    virtual bool DispatchCommand(CmdTarget* self, UINT id, CmdUI* ui) const = 0;

private:
    const MessageTable* base_;
};

template <class T>
class MessageMap final : public MessageTable {
public:
    enum Kind { KMessage, KCommand, KCommandRange, KUpdate, KUpdateRange };
    struct Entry {
        Kind kind;
        UINT first;
        UINT last;
        LRESULT (T::*onMessage)(WPARAM, LPARAM) = nullptr;
        void (T::*onCommand)() = nullptr;
        void (T::*onCommandRange)(UINT) = nullptr;
        void (T::*onUpdate)(CmdUI*) = nullptr;
    };

    static Entry Message(UINT message, LRESULT (T::*f)(WPARAM, LPARAM))
    {
        Entry e{KMessage, message, message};
        e.onMessage = f;
        return e;
    }
    static Entry Command(UINT id, void (T::*f)())
    {
        Entry e{KCommand, id, id};
        e.onCommand = f;
        return e;
    }
    static Entry CommandRange(UINT first, UINT last, void (T::*f)(UINT))
    {
        Entry e{KCommandRange, first, last};
        e.onCommandRange = f;
        return e;
    }
    static Entry Update(UINT id, void (T::*f)(CmdUI*))
    {
        Entry e{KUpdate, id, id};
        e.onUpdate = f;
        return e;
    }
    static Entry UpdateRange(UINT first, UINT last, void (T::*f)(CmdUI*))
    {
        Entry e{KUpdateRange, first, last};
        e.onUpdate = f;
        return e;
    }

    MessageMap(const MessageTable* base, std::initializer_list<Entry> entries)
        : MessageTable(base), entries_(entries) {}

    bool DispatchMessage(CmdTarget* self, UINT message, WPARAM w, LPARAM l, LRESULT* result) const override
    {
        for (const Entry& e : entries_) {
            if (e.kind == KMessage && e.first == message) {
                LRESULT r = (static_cast<T*>(self)->*e.onMessage)(w, l);
                if (result) *result = r;
                return true;
            }
        }
        return false;
    }

    bool DispatchCommand(CmdTarget* self, UINT id, CmdUI* ui) const override
    {
        T* t = static_cast<T*>(self);
        if (ui) {
            for (const Entry& e : entries_) {
                if ((e.kind == KUpdate || e.kind == KUpdateRange) && id >= e.first && id <= e.last) {
                    (t->*e.onUpdate)(ui);
                    if (!ui->EnableSet()) ui->Enable(true);
                    return true;
                }
            }
            for (const Entry& e : entries_) {
                if ((e.kind == KCommand || e.kind == KCommandRange) && id >= e.first && id <= e.last) {
                    ui->Enable(true);
                    return true;
                }
            }
            return false;
        }
        for (const Entry& e : entries_) {
            if (e.kind == KCommand && e.first == id) {
                (t->*e.onCommand)();
                return true;
            }
            if (e.kind == KCommandRange && id >= e.first && id <= e.last) {
                (t->*e.onCommandRange)(id);
                return true;
            }
        }
        return false;
    }

private:
    std::vector<Entry> entries_;
};

// Declares a class's message table; the class defines StaticMessageTable() in its source.
#define DECLARE_MESSAGE_TABLE()                                                     \
public:                                                                             \
    static const MessageTable* StaticMessageTable();                                \
    const MessageTable* GetMessageTable() const override { return StaticMessageTable(); }

class CmdTarget {
public:
    virtual ~CmdTarget() = default;

    // Runs the command (ui null) or fills its update state. The default looks in this object's
    // tables only; windows, documents and frames extend the route.
    virtual bool OnCmdMsg(UINT id, CmdUI* ui);

    static const MessageTable* StaticMessageTable() { return nullptr; }
    virtual const MessageTable* GetMessageTable() const { return nullptr; }

protected:
    // Looks up a window message in this object's tables.
    bool DispatchToTables(UINT message, WPARAM w, LPARAM l, LRESULT* result);
};
