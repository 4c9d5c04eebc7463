#pragma once
// PSListController: the Preferences framework's list controller. It caches its specifier list
// in the field `_specifiers` (nil until someone fills it); `specifiers` answers that field as
// it stands, and subclasses override it to load their list.
//
// loadSpecifiersFromPlistName:target: reads the list "<name>.plist" from the controller's
// bundle folder: a property-list dictionary whose "items" array holds one dictionary per
// specifier, each with a string "cell" and, when present, string "label", "key", "defaults"
// and "id" (any other property is kept as it is). It answers one PSSpecifier per item, in
// order, each reporting to `target`. A list that is missing, too large, not a property list or
// not of that form gives an empty array, and specifierError() names the file and what is
// wrong with it; nothing is thrown or logged.
//
// The bundle folder is the one set with setBundlePath, or else the folder of the library that
// defines the controller's class (as a bundle's principal class lives in the bundle).
#include <filesystem>
#include <string>

#include <foundation/NSArray.h>
#include <foundation/NSString.h>
#include <uikit/UIViewController.h>

class PSListController : public UIViewController {
protected:
    friend struct rt::Factory;
    PSListController() = default;

public:
    static Class class_();

    virtual Id specifiers();
    rt::Ref<NSArray> loadSpecifiersFromPlistName(const std::string& name, id target);

    std::filesystem::path bundlePath() const;
    void setBundlePath(std::filesystem::path folder) { m_bundlePath = std::move(folder); }
    // Why the last list could not be loaded; empty when it was.
    const std::string& specifierError() const { return m_specifierError; }

protected:
    rt::Ref<NSArray> _specifiers;

private:
    std::filesystem::path m_bundlePath;
    std::string m_specifierError;
};
