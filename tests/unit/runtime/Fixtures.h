/*
 * Gives the run-time tests a small class family whose results differ by class and whose deaths are
 * counted, with each class registered through ClassBuilder by its class_().
 */
#pragma once
// A small class family for run-time tests: Animal <- Dog, Animal <- Cat, each counting its
// deaths so ownership faults show.
#include <runtime/Associations.h>
#include <runtime/ClassBuilder.h>

struct Counters {
    static inline int deaths = 0;
};

class Animal : public NSObject {
protected:
    friend struct rt::Factory;
    Animal() = default;

public:
    // Runs for Dog and Cat too, so each object counts once whatever its class.
    ~Animal() override { ++Counters::deaths; }
    static Class class_();
    virtual int legs() const { return 4; }
    int speak(int times) const { return times * 10; }
};

class Dog : public Animal {
protected:
    friend struct rt::Factory;
    Dog() = default;

public:
    static Class class_();
    int legs() const override { return 3; }
};

class Cat : public Animal {
protected:
    friend struct rt::Factory;
    Cat() = default;

public:
    static Class class_();
};

inline Class Animal::class_()
{
    // Only Animal registers methods. Dog and Cat pass nullptr and inherit these, and a Dog still
    // answers 3 because legs is virtual.
    return rt::ClassBuilder::subclass<Animal, NSObject>("Animal", [](rt::ClassBuilder& b) {
        b.member<&Animal::legs>("legs");
        b.member<&Animal::speak>("speak:");
    });
}
inline Class Dog::class_() { return rt::ClassBuilder::subclass<Dog, Animal>("Dog", nullptr); }
inline Class Cat::class_() { return rt::ClassBuilder::subclass<Cat, Animal>("Cat", nullptr); }
