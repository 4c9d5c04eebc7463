#pragma once
// PRXSectionHeaderView: the title of a section in large text with its subtitle beneath, in
// grey, on the list's background. It stores nothing.
#include <string>

#include <uikit/UILabel.h>

class PRXSectionHeaderView : public UIView {
protected:
    friend struct rt::Factory;
    PRXSectionHeaderView();

public:
    static Class class_();

    UILabel* headerLabel() const { return m_header.get(); }
    UILabel* subtitleLabel() const { return m_subtitle.get(); }
    const std::string& headerText() const { return m_header->text(); }
    const std::string& subtitleText() const { return m_subtitle->text(); }
    void setHeaderText(std::string text) { m_header->setText(std::move(text)); }
    void setSubtitleText(std::string text) { m_subtitle->setText(std::move(text)); }

    void layoutSubviews() override;
    CGSize sizeThatFits(CGSize size) const override;

private:
    rt::Ref<UILabel> m_header, m_subtitle;
};
