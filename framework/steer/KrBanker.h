// The banking step of a vehicle's pass. The plain banker leaves the
// vehicle as it is; it is the hook where a vehicle's roll would go.
#pragma once

class Vehicle;

class Banker {
public:
    // A nonzero schedule inserts update into the actor phase; vehicles
    // build theirs unscheduled and call update from their own pass.
    Banker(Vehicle* vehicle, int schedule);
    ~Banker();
    Banker(const Banker&) = delete;
    Banker& operator=(const Banker&) = delete;

    void update();

    Vehicle* vehicle;

private:
    static void updateTask(void* data);
};
