/*
 * Banker's update does nothing; when scheduled, its task calls it each actor pass, and the
 * destructor removes that task.
 */
#include "framework/steer/KrBanker.h"

#include "framework/steer/KrMass.h"

Banker::Banker(Vehicle* vehicle, int schedule) : vehicle(vehicle)
{
    if (schedule) krScheduleActorTask(&Banker::updateTask, this);
}

Banker::~Banker() { krUnscheduleTasks(this); }

void Banker::updateTask(void* data) { static_cast<Banker*>(data)->update(); }

void Banker::update() {}
