#pragma once
// The progress interface that the registry store calls on its owner; the engine
// (AsCore) implements it and tells its window. No base and no virtual destructor: nobody
// deletes through it.

class ACall_Back {
public:
    virtual void Add_Progress(float fraction) { (void)fraction; }
    // kept for the slot order of the interface; nothing calls it
    virtual void Unused() {}
    virtual void Set_Progress(float fraction) { (void)fraction; }
    virtual void Notify(int keys_begun, int values_written)
    {
        (void)keys_begun;
        (void)values_written;
    }
    // A hive's picture of a backup or a restore: hive_bit (HIVE_BIT_*) is now in state
    // (HIVE_STATE_*).
    virtual void Hive_State(int hive_bit, int state)
    {
        (void)hive_bit;
        (void)state;
    }

protected:
    ~ACall_Back() = default;
};
