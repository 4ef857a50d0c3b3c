// The address book over a main database made from the template: the built-in group of a fresh
// book, the refusals (blank and repeated names, the built-in group's delete), and every change
// read back by a book loaded anew from the same database.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "AddressBook.h"
#include "StatementFixture.h"

namespace {

using namespace Qt::StringLiterals;
using Result = AddressBook::Result;

class AddressBookTest : public StatementFixture {
 protected:
  // Gives a second book loaded from the same database, so what it holds comes from stored rows and
  // not from the memory of the book under test. The load is checked with EXPECT because a gtest
  // ASSERT cannot be used in a function that returns a value.
  std::unique_ptr<AddressBook> Reopened() const {
    auto book = std::make_unique<AddressBook>(MainDb());
    EXPECT_TRUE(book->Load());
    return book;
  }
  // Keeps the order of the entries, so comparing the result checks order as well as content.
  static QStringList Names(const std::vector<AddressBookEntry>& entries) {
    QStringList names;
    for (const AddressBookEntry& entry : entries)
      names << entry.name;
    return names;
  }
  // Telephone and remark are filled in for every person so that a round trip can show they are
  // stored; the group is passed to AddContact separately.
  static AddressBookEntry Person(const QString& name, const QString& mobile = QString()) {
    AddressBookEntry person;
    person.name = name;
    person.mobilephone = mobile;
    person.telephone = u"010-1234"_qs;
    person.remark = u"备注"_qs;
    return person;
  }
};

TEST_F(AddressBookTest, AFreshBookHoldsTheBuiltInGroupOnceAndItCannotBeDeleted) {
  AddressBook book(MainDb());
  ASSERT_TRUE(book.Load());
  ASSERT_EQ(Names(book.Groups()), QStringList{u"我的联系人"_qs});
  const AddressBookEntry builtIn = book.Groups().front();
  EXPECT_FALSE(builtIn.candel);
  EXPECT_EQ(book.DeleteGroups({builtIn.id}), Result::kNotAllowed);
  // Loading again makes no second one.
  EXPECT_EQ(Names(Reopened()->Groups()), QStringList{u"我的联系人"_qs});
  // The table holds groups and contacts alike, so a count of 1 means the second load added no row
  // of either kind.
  EXPECT_EQ(QueryInt(u"select count(*) from addressbook"_qs), 1);
}

TEST_F(AddressBookTest, GroupNamesAreCheckedBeforeTheyAreStored) {
  AddressBook book(MainDb());
  ASSERT_TRUE(book.Load());
  std::int32_t friends = 0, family = 0;
  // The rows run in order against one book: the second is a repeat only because the first, padded
  // with spaces, already counts as 朋友.
  const struct {
    const char* name;
    Result result;
  } adds[] = {{"  朋友 ", Result::kDone},
              {"朋友", Result::kExists},
              {"   ", Result::kEmpty},
              {"我的联系人", Result::kExists},
              {"O'Brien's", Result::kDone}};
  for (const auto& add : adds) {
    SCOPED_TRACE(add.name);
    std::int32_t id = 0;
    EXPECT_EQ(book.AddGroup(QString::fromUtf8(add.name), &id), add.result);
    // Zero marks an id not yet taken: the first group added goes to friends, the second to family.
    if (add.result == Result::kDone) (friends == 0 ? friends : family) = id;
  }
  // Order matters here too: the first row is unchanged only while the group is still called 朋友, so
  // the successful rename comes last.
  const struct {
    const char* name;
    Result result;
  } renames[] = {{"朋友", Result::kUnchanged},
                 {"O'Brien's", Result::kExists},
                 {"", Result::kEmpty},
                 {"老朋友", Result::kDone}};
  for (const auto& rename : renames) {
    SCOPED_TRACE(rename.name);
    EXPECT_EQ(book.RenameGroup(friends, QString::fromUtf8(rename.name)), rename.result);
  }
  // The renamed group keeps its place between the other two.
  EXPECT_EQ(Names(book.Groups()), (QStringList{u"我的联系人"_qs, u"老朋友"_qs, u"O'Brien's"_qs}));
  EXPECT_EQ(Names(Reopened()->Groups()), Names(book.Groups()));
  EXPECT_NE(family, 0);
}

TEST_F(AddressBookTest, ContactsAreAddedChangedMovedAndDeletedThroughAReopenedDatabase) {
  AddressBook book(MainDb());
  ASSERT_TRUE(book.Load());
  const std::int32_t mine = book.Groups().front().id;
  std::int32_t work = 0, ann = 0, bob = 0;
  ASSERT_EQ(book.AddGroup(u"同事"_qs, &work), Result::kDone);
  // A name of spaces alone is blank for a contact as well.
  EXPECT_EQ(book.AddContact(mine, Person(u"   "_qs)), Result::kEmpty);
  ASSERT_EQ(book.AddContact(mine, Person(u" Ann O'Neil "_qs, u"13900000001"_qs), &ann),
            Result::kDone);
  ASSERT_EQ(book.AddContact(mine, Person(u"Bob"_qs), &bob), Result::kDone);
  // A contact's id is not accepted as the group for another contact.
  EXPECT_EQ(book.AddContact(ann, Person(u"under a contact"_qs)), Result::kNotAllowed);

  std::unique_ptr<AddressBook> read = Reopened();
  // ASSERT, because front() and [1] below need both contacts to be there.
  ASSERT_EQ(read->Contacts(mine).size(), 2U);
  // A copy, since read is replaced further down.
  const AddressBookEntry stored = read->Contacts(mine).front();
  // Outer spaces of a contact's name are kept, whereas those of a group's name do not count.
  EXPECT_EQ(stored.name, u" Ann O'Neil "_qs);
  EXPECT_EQ(stored.telephone, u"010-1234"_qs);
  EXPECT_EQ(stored.remark, u"备注"_qs);
  // The label is the name, then the mobile number in brackets on a second line; without a mobile,
  // as below, it is the name alone.
  EXPECT_EQ(AddressBook::Label(stored), u" Ann O'Neil \n(13900000001)"_qs);
  EXPECT_EQ(AddressBook::Label(read->Contacts(mine)[1]), u"Bob"_qs);

  // Starting from the stored entry keeps its id, the only thing that tells UpdateContact which
  // contact is meant.
  AddressBookEntry changed = stored;
  changed.mobilephone = u"13900000002"_qs;
  changed.name = u"Ann"_qs;
  ASSERT_EQ(book.UpdateContact(changed), Result::kDone);
  changed.name = u" "_qs;
  EXPECT_EQ(book.UpdateContact(changed), Result::kEmpty);
  ASSERT_EQ(book.MoveContacts({ann, bob}, work), Result::kDone);
  // The contact is already in that group, so nothing is moved.
  EXPECT_EQ(book.MoveContacts({ann}, work), Result::kUnchanged);
  EXPECT_EQ(book.MoveContacts({ann}, bob), Result::kNotAllowed);
  read = Reopened();
  EXPECT_TRUE(read->Contacts(mine).empty());
  // The name is still Ann, so the refused blank update was not stored.
  EXPECT_EQ(Names(read->Contacts(work)), (QStringList{u"Ann"_qs, u"Bob"_qs}));
  EXPECT_EQ(read->Contacts(work).front().mobilephone, u"13900000002"_qs);

  ASSERT_EQ(book.DeleteContacts({bob}), Result::kDone);
  EXPECT_EQ(Names(Reopened()->Contacts(work)), QStringList{u"Ann"_qs});
  // A group goes with its contacts, in one statement; the built-in group stays.
  EXPECT_EQ(book.DeleteGroups({work, mine}), Result::kNotAllowed);
  ASSERT_EQ(book.DeleteGroups({work}), Result::kDone);
  read = Reopened();
  EXPECT_EQ(Names(read->Groups()), QStringList{u"我的联系人"_qs});
  // A contact left behind without its group would not show among the groups, but it would raise
  // this count above 1.
  EXPECT_EQ(QueryInt(u"select count(*) from addressbook"_qs), 1);
}

}  // namespace
