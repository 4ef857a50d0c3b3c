#pragma once
// The server side of the activity feed on the application channel: posts, their deletion,
// the list and details queries, comments, likes and their removal, the notifications about
// a user's posts and the update check. Everything lives in memory for the life of the
// service. Only a post's author may delete it; a comment or like may be removed by its
// author or by the author of the post.

#include <QString>

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "AppBody.h"
#include "AppReader.h"
#include "RequestFamily.h"

class FeedService : public RequestFamily {
 public:
  // The requests, reached through the request table (RequestDispatch.cpp).
  void Publish(ServiceHub& hub, std::uint32_t sender, AppReader& reader);
  void DeletePost(ServiceHub& hub, std::uint32_t sender, AppReader& reader);
  void List(ServiceHub& hub, std::uint32_t sender, AppReader& reader);
  void Details(ServiceHub& hub, std::uint32_t sender, AppReader& reader);
  void AddComment(ServiceHub& hub, std::uint32_t sender, AppReader& reader);
  void Like(ServiceHub& hub, std::uint32_t sender, AppReader& reader);
  void RemoveComment(ServiceHub& hub, std::uint32_t sender, AppReader& reader);
  void NoticeList(ServiceHub& hub, std::uint32_t sender, AppReader& reader);
  void NoticeDetails(ServiceHub& hub, std::uint32_t sender, AppReader& reader);
  void UpdateCheck(ServiceHub& hub, std::uint32_t sender, AppReader& reader);

  // Answer codes.
  static constexpr std::uint32_t kFailed = 1, kMissing = 2, kNotOwner = 3;
  // Notification types.
  static constexpr std::uint32_t kMentionedMe = 0, kCommentedMyPost = 1, kLikedMyPost = 3,
                                 kForwardedMyPost = 4;
  // Kinds of 30034.
  static constexpr std::uint16_t kNewPost = 5, kNewNotice = 6;

 private:
  using Mentions = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
  struct Comment {
    std::uint32_t sid = 0, author = 0, type = 0, replyId = 0, replyCommentId = 0, time = 0;
    bool removed = false;
    QString content;
    Mentions mentions;
  };
  struct Post {
    std::uint32_t sid = 0, author = 0, sourceType = 0, sourceContact = 0, sourceSid = 0;
    std::uint32_t noPosition = 1, recvType = 0, issueTime = 0;
    bool deleted = false;
    QString content, longitude, latitude, positionText;
    Mentions mentions;
    std::vector<std::uint32_t> receivers;  // department ids (receiver type 1)
    std::vector<std::array<std::uint32_t, 4>> pictures;
    std::vector<Comment> comments;
    std::uint32_t CommentTime() const;
  };
  struct Notice {
    std::uint32_t id = 0, postSid = 0, commentSid = 0, from = 0, type = 0, time = 0, state = 0;
  };

  // Everybody sees a post of receiver type 0; one of type 1 is seen by its author and by the
  // people of the departments it lists (their own department or a second one).
  static bool CanSee(ServiceHub& hub, const Post& post, std::uint32_t user);
  // A live post the user can see; null otherwise.
  Post* FindPost(ServiceHub& hub, std::uint32_t sid, std::uint32_t user);
  // Keeps a notice for the user (unless the user is the actor) and pushes 30034 kind 6.
  void Notify(ServiceHub& hub, std::uint32_t user, const Notice& notice);
  // Numbers the comment or like as the sender's of now, adds it to the post, answers the
  // sender with {transid, its number, 0, now} and tells the post's author.
  void AddToPost(ServiceHub& hub, Post& post, Comment comment, std::uint32_t sender,
                 std::uint32_t now, std::uint32_t transid, std::uint16_t answer,
                 std::uint32_t noticeType);
  static void AppendDetails(AppBody& body, const Post& post);

  std::map<std::uint32_t, Post> m_posts;
  std::map<std::uint32_t, std::vector<Notice>> m_notices;  // by the user notified
  std::uint32_t m_nextPost = 1;
  std::uint32_t m_nextComment = 1;
  std::uint32_t m_nextNotice = 1;
};
