#pragma once
// The progress interface that the registry store calls on its owner; the engine
// (AsCore) implements it. No base and no virtual destructor: nobody deletes through it.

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

protected:
    ~ACall_Back() = default;
};
